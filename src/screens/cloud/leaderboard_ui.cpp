#include "screens/cloud/leaderboard_ui.h"

namespace leaderboard_ui {

void show(ScreenHost &host, OnlineSocial *social) {
    (void)host;
    (void)social;
}

} // namespace leaderboard_ui
