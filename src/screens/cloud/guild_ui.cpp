#include "screens/cloud/guild_ui.h"

#include "base/log.h"
#include "cloud/cloud_sync.h"
#include "combat/combat_events.h"
#include "game/game_state.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"

namespace guild_ui {

void on_result(ScreenHost &host, const GuildBossResultEvent &result) {
    // An attempt has no outcome of its own: its damage counts either way.
    log_line::info("GUILD_BOSS_RESULT", "lost");
    GameState *game = host.session().game();
    CloudSync *node = game ? game->cloud_live().node() : nullptr;
    if (!node || result.attempt.empty())
        return;
    // Kept on the device until the server has answered it.
    node->social().guild().boss_finish(result.attempt, result.week, result.damage);
}

void show(ScreenHost & /*host*/) {
    log_line::info("MORVANE_ONLINE", "guild_ui: the guild screen is not available yet");
}

} // namespace guild_ui
