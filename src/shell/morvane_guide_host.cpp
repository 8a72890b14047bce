// The host's way into the first-steps guide; the window itself is morvane_guide_ui.

#include "screens/events/morvane_guide_ui.h"
#include "shell/main_screen.h"

void MainScreen::_show_morvane_guide() {
    morvane_guide_ui::open(*this);
}
