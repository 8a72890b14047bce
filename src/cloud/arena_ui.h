#pragma once
// The screen of the arena. It arrives with the online modes; until then opening it only leaves a line
// in the log.

class MainScreen;

namespace arena_ui {
void show(MainScreen &host);
} // namespace arena_ui
