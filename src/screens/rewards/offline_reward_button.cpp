/*
 * Describes a HUD entry that is both shown and marked as news exactly while the saved state holds
 * a non-empty offline_pending record.
 */
#include "screens/rewards/offline_reward_button.h"

#include "game/game_state.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"

namespace offline_reward_button {

namespace {

HudEntryLook look(ScreenHost &host) {
    const GameState *game = host.session().game();
    // Without a game this is false, so the entry is neither wanted nor marked.
    const bool waiting = game && !json::rec(game->state(), "offline_pending").empty();
    return {.news = waiting, .wanted = waiting};
}

void open(ScreenHost &host) {
    screen_registry::open(host, "offline");
}

} // namespace

const HudEntrySpec SPEC{
    .name = "OfflineRewardButton",
    .icon = "assets/presentation/icons/offline_reward.png",
    .caption = "Away",
    .look = look,
    .show = open,
    .poll_at_start = true,
    .poll_seconds = 0.5,
};

} // namespace offline_reward_button
