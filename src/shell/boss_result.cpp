// The boss result screen and the doubled reward. Until they arrive, a boss result is only logged
// when its beat is over, and no sheet offers a double.

#include "base/log.h"
#include "shell/main_screen.h"
#include "ui/reward_reveal.h"

#include <string>

void MainScreen::_show_boss_result(const Dict &record) {
    log_line::info("BOSS_RESULT", "stage " + std::to_string(json::whole(record, "stage")) +
                                      (json::flag(record, "success") ? " won" : " lost"));
}

void MainScreen::_attach_x2(ResultSheet & /*sheet*/, std::string_view /*kind*/, const Dict & /*paid*/) {}
