#pragma once
// The screen of the world boss. It arrives with the online modes; until then opening it only leaves a line
// in the log.

class MainScreen;

namespace world_boss_ui {
void show(MainScreen &host);
} // namespace world_boss_ui
