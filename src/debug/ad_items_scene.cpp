#include "debug/ad_items_scene.h"

#include "debug/host_scene.h"
#include "engine/containers.h"
#include "game/game_state.h"
#include "screens/shop/ad_items_ui.h"
#include "ui/host_modals.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"

namespace ad_items_scene {

Control *build(ScreenHost &host) {
    // A blessing runs only for a hero: a data folder without one gets a new one.
    if (GameState *game = host.session().game(); game && game->state().empty())
        game->new_game("female", "class_muhurcu");
    ad_items_ui::prepare_sample(host);
    ad_items_ui::show(host);
    return host.modals().modal_box();
}

void register_scene(Tree &tree) {
    host_scene::register_scene(tree, std::string(SCENE), "AdItemsScene", SETTLE_FRAMES, build);
}

} // namespace ad_items_scene
