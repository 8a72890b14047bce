/*
 * Builds the window first, then raises the host's overlay, when there is one, to `z` and adds the
 * single line.
 */
#include "ui/battle_presets_window.h"

#include "ui/screen_host.h"
#include "ui/window_kit.h"

namespace battle_presets_window {

void open(ScreenHost &host, int z) {
    VBoxContainer *box = window_kit::window(host, "BATTLE PRESETS", "BattlePresetsWindow");
    if (Control *layer = host.overlay())
        layer->set_z_index(z);
    box->add(window_kit::_row_label(host, "No battle presets yet."));
}

} // namespace battle_presets_window
