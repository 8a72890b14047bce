/*
 * Registers one scene per name in `SCENES`, each opening the orb window or one of its panels on
 * sample data. The callback first stops saving, then fills in the sample, then opens the window,
 * and that order has to stay.
 */
#include "debug/umbral_scene.h"

#include "debug/host_scene.h"
#include "game/game_state.h"
#include "game/save_mode.h"
#include "screens/relics/umbral_orb_ui.h"
#include "ui/screen_host.h"

#include <string>

namespace umbral_scene {

void open(ScreenHost &host, std::string_view scene) {
    // Names are matched in full; "umbral" and any unknown name end at the main orb window.
    if (scene == "umbral:pending")
        umbral_orb_ui::pending_detail(host, 0);
    else if (scene == "umbral:dismantle")
        umbral_orb_ui::dismantle_window(host);
    else if (scene == "umbral:level")
        umbral_orb_ui::level_panel(host);
    else if (scene == "umbral:mana")
        umbral_orb_ui::mana_panel(host);
    else if (scene == "umbral:resonance")
        umbral_orb_ui::resonance_panel(host);
    else if (scene == "umbral:filter")
        umbral_orb_ui::filter_panel(host);
    else
        umbral_orb_ui::show(host);
}

void register_scenes(Tree &tree) {
    for (std::string_view scene : SCENES) {
        // An owned copy for the callback, which runs after this loop has ended.
        const std::string name(scene);
        host_scene::register_playing_scene(tree, name, "UmbralScene", SETTLE_FRAMES,
                                           [name](ScreenHost &host, GameState &game) {
                                               // Kept in memory only.
                                               game.set_auto_save_enabled(false);
                                               // The save mode service is optional. Both switches
                                               // come before the sample, so the made-up orb does
                                               // not reach the player's save.
                                               if (SaveMode *mode = game.services().save_mode)
                                                   mode->read_only = true;
                                               umbral_orb_ui::_sample(host);
                                               open(host, name);
                                           });
    }
}

} // namespace umbral_scene
