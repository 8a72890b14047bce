/*
 * Shows the mantle reward information under the window's name, whichever tab is asked for.
 */
#include "progression/seal_mantles_ui.h"

#include "ui/window_kit.h"

namespace seal_mantles_ui {

void show(ScreenHost &host, int /*tab*/) {
    window_kit::reward_info(host, Dict{{"type", "mantle"}}, NAME);
}

} // namespace seal_mantles_ui
