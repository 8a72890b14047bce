/*
 * Opens the runes window, or its rune picker, over a sample state kept out of the save. For each
 * scene name a callback first runs seed, which turns saving off before it changes the game, and
 * then open, which reads the tab from the scene name.
 */
#include "debug/runes_scene.h"

#include "debug/host_scene.h"
#include "game/game_state.h"
#include "game/save_mode.h"
#include "relics/runes.h"
#include "screens/relics/runes_ui.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"

#include <string>

namespace runes_scene {

void seed(GameState &game) {
    game.set_auto_save_enabled(false);
    if (SaveMode *mode = game.services().save_mode)
        mode->read_only = true;
    runes_ui::sample(game);
}

void open(ScreenHost &host, std::string_view scene) {
    GameState *game = host.session().game();
    if (scene == "runes:picker" && game) {
        runes_ui::_pick(host, runes::equipped_weapon(*game), 0);
        return;
    }
    // "runes:" is six characters long, so "runes:bag" gives "bag"; plain "runes" has five and
    // takes the blade tab.
    const std::string_view tab = scene.size() > 6 ? scene.substr(6) : std::string_view("blade");
    runes_ui::show_tab(host, tab);
}

void register_scenes(Tree &tree) {
    for (std::string_view scene : SCENES) {
        const std::string name(scene);
        host_scene::register_playing_scene(tree, name, "RunesScene", SETTLE_FRAMES,
                                           [name](ScreenHost &host, GameState &game) {
                                               seed(game);
                                               open(host, name);
                                           });
    }
}

} // namespace runes_scene
