/*
 * Puts a sample shop state on a running game and opens one shop page over it. dress hands both
 * steps to the host scene helper as one callback, with the seed before the page, so the page opens
 * on the seeded state.
 */
#include "debug/shop_page_scene.h"

#include "base/json.h"
#include "composition/scene_seed.h"
#include "debug/host_scene.h"
#include "debug/shop_packs_scene.h"
#include "game/game_state.h"
#include "shell/atlas_main.h"
#include "shop/ad_summons.h"
#include "shop/shop_goods.h"

#include <string>

namespace shop_page_scene {

void seed(GameState &game) {
    // The packs tab's sample (unsaved, past stage 60, three caches, a daily pack sold out) under it.
    shop_packs_scene::seed(game);
    ad_summons::gear(game, "weapon");
    Dict used;
    used["diamond"] = shop_goods::daily("diamond");
    scene_seed::apply(game, Dict{{shop_goods::KEY,
                                  Dict{{"version", 1}, {"day", shop_goods::today(game)}, {"used", used}}}});
}

void dress(AtlasMain &host, std::string_view tab) {
    AtlasMain *screen = &host;
    // The callback owns its text, since the caller's view may be gone by the time play begins.
    const std::string picked(tab);
    host_scene::when_playing(host, [screen, picked](GameState &game) {
        seed(game);
        // Relics are a section of the summon tab, so "relic" becomes the pair summon and relic,
        // while an empty tab becomes summon and equipment.
        if (picked == "relic")
            screen->_open_shop("summon", "relic");
        else
            screen->_open_shop(picked.empty() ? "summon" : picked, "equipment");
    });
}

} // namespace shop_page_scene
