/*
 * Registers one playing scene for each arena tab, pairing scene names with window openers by
 * index.
 */
#include "debug/arena_scenes.h"

#include "debug/host_scene.h"
#include "screens/cloud/arena_ui.h"

#include <string>

namespace arena_scenes {

void register_scenes(Tree &tree) {
    // Must keep the order and length of SCENES, since index i picks from both.
    void (*const open[])(ScreenHost &) = {arena_ui::show_fight_sample, arena_ui::show_shop_sample,
                                          arena_ui::show_ranking_sample};
    for (size_t i = 0; i < SCENES.size(); ++i) {
        void (*shown)(ScreenHost &) = open[i];
        host_scene::register_playing_scene(tree, std::string(SCENES[i]), "ArenaScene", SETTLE_FRAMES,
                                           [shown](ScreenHost &host, GameState &) { shown(host); });
    }
}

} // namespace arena_scenes
