#include "ui/guild_ui.h"

#include "base/log.h"
#include "combat/combat_events.h"

namespace guild_ui {

void on_result(ScreenHost & /*host*/, const GuildBossResultEvent & /*result*/) {
    // An attempt has no outcome of its own: its damage counts either way.
    log_line::info("GUILD_BOSS_RESULT", "lost");
}

void show(ScreenHost & /*host*/) {
    log_line::info("MORVANE_ONLINE", "guild_ui: the guild screen is not available yet");
}

} // namespace guild_ui
