#include "debug/story_window_scene.h"

#include "debug/host_scene.h"
#include "shell/atlas_main.h"

namespace story_window_scene {

void dress(AtlasMain &host, std::string window) {
    host_scene::once_started(host, "story_window_scene", [window](AtlasMain &screen) {
        // A new hero's opening scene gives way to the window shown here.
        screen._finish_story_scene("skipped");
        screen.open_window(window);
    });
}

} // namespace story_window_scene
