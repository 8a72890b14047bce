#include "screens/cloud/leaderboard_ui.h"

#include "ui/screen_host.h"

namespace leaderboard_ui {

void show(ScreenHost &host, OnlineSocial *social) {
    (void)social;
    // Until the board is built the menu's entry still answers its tap.
    host.feedback()._toast_message("The ranking is not open yet.");
}

} // namespace leaderboard_ui
