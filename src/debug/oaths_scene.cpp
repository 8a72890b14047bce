/*
 * Brings a game to a fixed state for the oath inscription windows and opens the one a scene name
 * selects. Seeding turns saving off, raises level, stage and rank, then writes the inscription
 * record; the window is opened last, over that state.
 */
#include "debug/oaths_scene.h"

#include "companions/oath_inscriptions.h"
#include "composition/scene_seed.h"
#include "debug/host_scene.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game/save_mode.h"
#include "screens/companions/oath_inscriptions_ui.h"
#include "ui/screen_host.h"

#include <string>

namespace oaths_scene {

namespace {

namespace oi = oath_inscriptions;

Dict oaths_scene_line(const char *stat, int64_t tier, int64_t value, bool locked = false) {
    return Dict{{"stat", stat}, {"tier", tier}, {"value", value}, {"locked", locked}};
}

} // namespace

void seed(GameState &game) {
    // Saving goes off before the first change, so the staged values stay out of the player's save.
    game.set_auto_save_enabled(false);
    if (SaveMode *mode = game.services().save_mode)
        mode->read_only = true;
    Dict promotion = json::rec(game.state(), "promotion");
    promotion["rank"] = 4;
    scene_seed::apply(
        game, Dict{{"level", 30},
                   {"highest_stage", std::max<int64_t>(30, json::whole(game.state(), "highest_stage"))},
                   {"promotion", promotion}});
    sample(game);
}

void sample(GameState &game) {
    Dict record = oi::empty();
    // Four unlocked lines at 5 sigils each: fifty changes.
    record["balance"] = 1000;
    // The list is edited as a copy and stored back below. The fixed indexes need an empty record
    // that already holds at least four combat lines and one gold line.
    List lines = json::list(json::rec(record, "pages"), "combat");
    lines[0] = oaths_scene_line("attack", 2, 12);
    lines[1] = oaths_scene_line("dodge", 3, 14, true);
    lines[2] = oaths_scene_line("crit", 5, 60);
    lines[3] = oaths_scene_line("mana_regen", 5, 30);
    json::rec_mut(record, "pages")["combat"] = lines;
    List second = json::list(json::rec(record, "pages"), "gold");
    second[0] = oaths_scene_line("gold", 4, 22);
    json::rec_mut(record, "pages")["gold"] = second;
    scene_seed::apply(game, Dict{{oi::KEY, record}});
}

void open(ScreenHost &host, std::string_view scene) {
    namespace ui = oath_inscriptions_ui;
    if (scene == "oaths:page2")
        ui::show_page(host, "gold");
    else if (scene == "oaths:content")
        ui::content_pages(host, oi::STAR_CONTENT[0]);
    else if (scene == "oaths:odds")
        ui::details(host, "combat");
    else if (scene == "oaths:auto")
        ui::auto_window(host, "combat");
    else if (scene == "oaths:running") {
        // The automatic change is started before the page is shown, so the page opens with it
        // under way.
        ui::start_auto(host, "combat", oi::TOP_TIER, "xp", 50);
        ui::show_page(host, "combat");
    } else
        ui::show_page(host, "combat");
}

void register_scenes(Tree &tree) {
    for (std::string_view scene : SCENES) {
        // The callback runs after this loop has ended, so it holds its own copy of the name.
        const std::string name(scene);
        host_scene::register_playing_scene(tree, name, "OathsScene", SETTLE_FRAMES,
                                           [name](ScreenHost &host, GameState &game) {
                                               seed(game);
                                               open(host, name);
                                           });
    }
}

} // namespace oaths_scene
