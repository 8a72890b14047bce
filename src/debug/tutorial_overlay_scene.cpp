/*
 * Puts a sample button and the tutorial overlay on a host screen; `register_scene` hands `build`
 * and its settling time to the shared host scene helper.
 */
#include "debug/tutorial_overlay_scene.h"

#include "debug/host_scene.h"
#include "engine/widgets.h"
#include "screens/tutorial/tutorial_overlay.h"
#include "ui/screen_host.h"

namespace tutorial_overlay_scene {

Control *build(ScreenHost &host) {
    auto *target = host.make_child<Button>(TARGET, "CLAIM ALL");
    target->set_rect(TARGET_RECT);
    auto *overlay = host.add(std::make_unique<TutorialOverlay>(host));
    overlay->show_message(TutorialOverlay::Message{"Mailbox", "Tap CLAIM ALL to collect every letter.", "",
                                                   "Next", "Later", true});
    // The overlay gets the button's rectangle, not the button, so the two line up only while both
    // use `TARGET_RECT`.
    overlay->set_target(TARGET_RECT, true, true);
    return overlay;
}

void register_scene(Tree &tree) {
    host_scene::register_scene(tree, std::string(SCENE), "TutorialOverlayScene", SETTLE_FRAMES, build);
}

} // namespace tutorial_overlay_scene
