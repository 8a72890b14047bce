/*
 * Prepares a game for a picture of the shop's packs tab: once play has begun, saving is turned
 * off, the stage is raised, one offer is marked as bought up, and the screen is navigated.
 */
#include "debug/shop_packs_scene.h"

#include "base/json.h"
#include "composition/scene_seed.h"
#include "debug/host_scene.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "game/save_mode.h"
#include "shell/atlas_main.h"
#include "shop/offers.h"

namespace shop_packs_scene {

void seed(GameState &game) {
    game.set_auto_save_enabled(false);
    if (SaveMode *mode = game.services().save_mode)
        mode->read_only = true;
    // A first check settles the offer record, so the caches the stage reaches open as it is passed.
    offers::check(game);
    // Taking the maximum means a player already past STAGE keeps their progress.
    scene_seed::apply(game, Dict{{"highest_stage",
                                  std::max<int64_t>(json::whole(game.state(), "highest_stage", 0), STAGE)}});
    offers::check(game);
    if (const Dict *daily = offers::catalogue(game).find(SOLD_OUT)) {
        const std::string period = json::text(*daily, "period", "none");
        Dict record = json::rec(game.state(), offers::KEY);
        json::rec_mut(record, "bought")[SOLD_OUT] = json::whole(*daily, "max_buy", 1);
        // The count is stored beside the key of the current period, and equals the total written
        // under "bought".
        json::rec_mut(record, "period")[SOLD_OUT] = List{
            Value(offers::_pkey(game, period, offers::now(game))), Value(json::whole(*daily, "max_buy", 1))};
        scene_seed::apply(game, Dict{{offers::KEY, record}});
    }
}

void dress(AtlasMain &host) {
    AtlasMain *screen = &host;
    host_scene::when_playing(host, [screen](GameState &game) {
        seed(game);
        // Set before navigating, so the tab is already chosen when the screen opens.
        screen->shop.tab = "packs";
        screen->_navigate(7);
    });
}

} // namespace shop_packs_scene
