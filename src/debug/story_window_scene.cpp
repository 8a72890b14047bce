#include "debug/story_window_scene.h"

#include "engine/tree.h"
#include "shell/atlas_main.h"

namespace story_window_scene {

void dress(AtlasMain &host, std::string window) {
    AtlasMain *screen = &host;
    host.page_rebuilt.connect([screen, window] {
        if (!screen->started() || !screen->game() || screen->has_meta("story_window_scene"))
            return;
        screen->set_meta("story_window_scene", true);
        screen->tree()->defer(screen, [screen, window] {
            // A new hero's opening scene gives way to the window shown here.
            screen->_finish_story_scene("skipped");
            screen->open_window(window);
        });
    });
}

} // namespace story_window_scene
