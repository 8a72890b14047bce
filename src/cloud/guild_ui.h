#pragma once
// The screen of the guild. It arrives with the online modes; until then opening it only leaves a line
// in the log.

class MainScreen;

namespace guild_ui {
void show(MainScreen &host);
} // namespace guild_ui
