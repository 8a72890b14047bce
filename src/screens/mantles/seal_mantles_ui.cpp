#include "screens/mantles/seal_mantles_ui.h"

#include "engine/containers.h"
#include "engine/widgets.h"
#include "game/saved_state.h"
#include "mantles/seal_mantles.h"
#include "screens/mantles/constellation_ui.h"
#include "screens/mantles/memory_tree_ui.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"
#include "ui/ui_kit.h"
#include "ui/window_kit.h"

namespace seal_mantles_ui {

void show(ScreenHost &host, int /*tab*/) {
    const SavedState *state = host.session().saved_state();
    VBoxContainer *box = window_kit::window(host, TITLE, NAME);
    if (!box || !state)
        return;
    auto steps = ui_kit::filled_label(*box, "Awakening %d", {SealMantles::awakening(*state)},
                                      ui_kit::FONT_HEADER, ui_kit::GOLD);
    steps->set_name("SealMantlesAwakening");
    steps->set_h_size_flags(SizeFlags{Place::Center, false});
    box->add_child(std::move(steps));
    window_kit::center_body(*box);
    window_kit::footer_button(
        host, nullptr, "Memory Tree", [&host] { memory_tree_ui::show(host); }, true, "SealMantlesMemoryTree");
    window_kit::footer_button(
        host, nullptr, "MORVANE FIRMAMENT", [&host] { constellation_ui::show(host); }, false,
        "SealMantlesFirmament");
}

} // namespace seal_mantles_ui
