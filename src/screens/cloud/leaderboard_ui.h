#pragma once
// The stage leaderboard screen, opened from the top bar's menu with the cloud node's social client
// (none without a live cloud node). Until the screen is built this opens nothing and says so.

class OnlineSocial;
class ScreenHost;

namespace leaderboard_ui {

void show(ScreenHost &host, OnlineSocial *social);

} // namespace leaderboard_ui
