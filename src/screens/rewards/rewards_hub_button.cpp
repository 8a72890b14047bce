/*
 * Feeds the HUD entry: look decides the red dot from the hub's rows, and a tap goes straight to
 * the hub's own show.
 */
#include "screens/rewards/rewards_hub_button.h"

#include "game/game_state.h"
#include "screens/rewards/rewards_hub.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"

namespace rewards_hub_button {

namespace {

HudEntryLook look(ScreenHost &host) {
    const GameState *game = host.session().game();
    // Without a game there is no news, yet wanted stays true.
    return {.news = game && rewards_hub::any(*game), .wanted = true};
}

} // namespace

const HudEntrySpec SPEC{
    .name = "RewardsHubButton",
    .icon = "assets/presentation/icons/rewards_bell.png",
    .caption = "Prizes",
    .look = look,
    .show = rewards_hub::show,
    .poll_at_start = true,
};

} // namespace rewards_hub_button
