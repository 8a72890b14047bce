#include "ui/guild_ui.h"

#include "base/log.h"

namespace guild_ui {

void on_result(ScreenHost & /*host*/, const Dict &payload) {
    log_line::info("GUILD_BOSS_RESULT", json::flag(payload, "success") ? "won" : "lost");
}

void show(ScreenHost & /*host*/) {
    log_line::info("MORVANE_ONLINE", "guild_ui: the guild screen is not available yet");
}

} // namespace guild_ui
