#include "debug/change_body_scene.h"

#include "engine/tree.h"
#include "game/saved_state.h"
#include "shell/atlas_main.h"

namespace change_body_scene {

void dress(AtlasMain &host) {
    AtlasMain *screen = &host;
    host.page_rebuilt.connect([screen] {
        if (!screen->started() || !screen->game() || screen->has_meta("change_body_scene"))
            return;
        screen->set_meta("change_body_scene", true);
        screen->tree()->defer(screen, [screen] {
            if (!screen->saved_state())
                return;
            const bool female = json::text(*screen->saved_state(), "gender") == "female";
            screen->_change_gender(female ? "male" : "female");
        });
    });
}

} // namespace change_body_scene
