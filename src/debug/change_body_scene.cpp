/*
 * Reads the saved gender once the game has started and opens the change to the other body;
 * anything but "female" leads to "female".
 */
#include "debug/change_body_scene.h"

#include "debug/host_scene.h"
#include "game/saved_state.h"
#include "shell/atlas_main.h"

namespace change_body_scene {

void dress(AtlasMain &host) {
    host_scene::once_started(host, "change_body_scene", [](AtlasMain &screen) {
        if (!screen.saved_state())
            return;
        const bool female = json::text(*screen.saved_state(), "gender") == "female";
        screen._change_gender(female ? "male" : "female");
    });
}

} // namespace change_body_scene
