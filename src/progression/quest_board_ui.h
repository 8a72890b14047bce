#pragma once
// The quest board window (reused under the id "quests"). It is built with its feature; until then showing it
// opens nothing.

class ScreenHost;

namespace quest_board_ui {
void show(ScreenHost &host);
} // namespace quest_board_ui
