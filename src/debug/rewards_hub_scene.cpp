/*
 * Opens the rewards hub over sample data, in the order hero, sample, window, and returns the modal
 * box that then holds it.
 */
#include "debug/rewards_hub_scene.h"

#include "debug/host_scene.h"
#include "engine/containers.h"
#include "game/game_state.h"
#include "screens/rewards/rewards_hub.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"

namespace rewards_hub_scene {

Control *build(ScreenHost &host) {
    // An empty state means there is no hero yet; a hero already there is kept.
    if (GameState *game = host.session().game(); game && game->state().empty())
        game->new_game("female", "class_muhurcu");
    rewards_hub::prepare_sample(host);
    rewards_hub::show(host);
    return host.modals().modal_box();
}

void register_scene(Tree &tree) {
    host_scene::register_scene(tree, std::string(SCENE), "RewardsHubScene", SETTLE_FRAMES, build);
}

} // namespace rewards_hub_scene
