/*
 * Puts a hero into a fixed state in memory and opens one relic window over it. register_scenes
 * adds a playing scene for each name in SCENES, whose callback runs seed and then open, so the
 * window finds the sample already in place. The scene name is the one input: it decides whether a
 * reroll is pending and which window shows.
 */
#include "debug/relic_scenes.h"

#include "composition/scene_seed.h"
#include "debug/host_scene.h"
#include "game/game_state.h"
#include "game/save_mode.h"
#include "growth/wyrmblood.h"
#include "growth/wyrmblood_awakening.h"
#include "screens/growth/wyrmblood_awakening_ui.h"
#include "screens/growth/wyrmblood_ui.h"
#include "screens/spirits/bound_lanterns_ui.h"
#include "screens/spirits/spirit_evolution_ui.h"
#include "screens/trials/vigil_font_ui.h"
#include "trials/vigil_font.h"
#include "ui/screen_host.h"

#include <string>

namespace relic_scenes {

namespace {

Dict relic_page(int64_t str, int64_t hp, int64_t vit, int64_t cri, int64_t luk) {
    return Dict{{"str", str}, {"hp", hp}, {"vit", vit}, {"cri", cri}, {"luk", luk}};
}

} // namespace

void seed(GameState &game, bool choice) {
    // Saving goes off before the first change below, so that the sample does not land in the
    // player's save.
    game.set_auto_save_enabled(false);
    if (SaveMode *mode = game.services().save_mode)
        mode->read_only = true;
    Dict blood = wyrmblood::empty();
    blood["ash"] = 600;
    blood["earned"] = 600;
    blood["pages"] = List{relic_page(10, 6, 3, 8, 2), relic_page(4, 9, 5, 1, 7), relic_page(2, 2, 10, 6, 4),
                          relic_page(5, 5, 5, 5, 5)};
    // The pending roll names page 0, the first in the list: its "str" of 10 stands against a 7 in
    // the roll.
    if (choice)
        blood["pending"] = Dict{{"page", 0}, {"roll", relic_page(7, 9, 1, 10, 4)}};
    Dict awaken = wyrmblood_awakening::empty();
    awaken["step"] = 7;
    awaken["sparks"] = 4;
    awaken["cinder"] = 240;
    awaken["earned"] = 240;
    blood["awaken"] = std::move(awaken);
    Dict font = vigil_font::empty();
    font["oil"] = 5000;
    font["earned"] = 5000;
    font["rows"] = Dict{{"wick", 12}, {"flame", 4}};
    // The maximum leaves a hero beyond stage 60 where it is: 12 becomes 60, while 75 stays 75.
    scene_seed::apply(
        game, Dict{{"highest_stage", std::max<int64_t>(60, json::whole(game.state(), "highest_stage"))},
                   {std::string(wyrmblood::KEY), std::move(blood)},
                   {std::string(vigil_font::KEY), std::move(font)}});
    bound_lanterns_ui::sample(game);
}

void open(ScreenHost &host, std::string_view scene) {
    // "wyrmblood" and "wyrmblood:choice" both reach the last branch; they differ in what seed
    // stored, not in the window opened.
    if (scene == "awakening")
        wyrmblood_awakening_ui::show(host);
    else if (scene == "font")
        vigil_font_ui::show(host);
    else if (scene == "evolution")
        spirit_evolution_ui::show(host);
    else
        wyrmblood_ui::show(host);
}

void register_scenes(Tree &tree) {
    for (std::string_view scene : SCENES) {
        const std::string name(scene);
        host_scene::register_playing_scene(tree, name, "RelicScene", SETTLE_FRAMES,
                                           [name](ScreenHost &host, GameState &game) {
                                               seed(game, name == "wyrmblood:choice");
                                               open(host, name);
                                           });
    }
}

} // namespace relic_scenes
