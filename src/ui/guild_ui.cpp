#include "ui/guild_ui.h"

#include "base/log.h"

namespace guild_ui {

void on_result(MainScreen & /*host*/, const Dict &payload) {
    log_line::info("GUILD_BOSS_RESULT", json::flag(payload, "success") ? "won" : "lost");
}

} // namespace guild_ui
