/*
 * Opens the battle page, putting a new hero into an empty game first, and leaves a callback that
 * ends the opening story and then makes the gold HUD show its offer.
 */
#include "debug/ad_gold_scene.h"

#include "debug/host_scene.h"
#include "game/game_state.h"
#include "shell/main_screen.h"
#include "ui/ad_gold_hud.h"
#include "ui/screen_host.h"

namespace ad_gold_scene {

Control *build(ScreenHost &host) {
    if (GameState *game = host.session().game(); game && game->state().empty())
        game->new_game("female", "class_muhurcu");
    host.routes()._navigate(HostRoutes::ROUTE_BATTLE);
    NodeRef host_ref(&host);
    host_scene::when_playing(host, [host_ref](GameState &) {
        // A reference that no longer resolves gives null, and dynamic_cast of null is null, so
        // both steps below are skipped.
        auto *h = host_ref.as<ScreenHost>();
        // The pill shows over the running fight, not under the opening story.
        if (auto *main = dynamic_cast<MainScreen *>(h); main && main->story_scene_active())
            main->_finish_story_scene("skipped");
        if (auto *hud = h ? dynamic_cast<AdGoldHud *>(h->find("AdGoldHud")) : nullptr)
            hud->debug_force_offer();
    });
    return &host;
}

void register_scene(Tree &tree) {
    host_scene::register_scene(tree, std::string(SCENE), "AdGoldScene", SETTLE_FRAMES, build);
}

} // namespace ad_gold_scene
