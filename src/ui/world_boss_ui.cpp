/*
 * Writes one log line for a fight's outcome and another when the screen is requested, leaving the
 * host untouched.
 */
#include "ui/world_boss_ui.h"

#include "base/log.h"

namespace world_boss_ui {

void on_result(ScreenHost & /*host*/, const Dict &payload) {
    log_line::info("WORLD_BOSS_RESULT", json::flag(payload, "success") ? "won" : "lost");
}

void show(ScreenHost & /*host*/) {
    log_line::info("MORVANE_ONLINE", "world_boss_ui: the world boss screen is not available yet");
}

} // namespace world_boss_ui
