#pragma once
// The dungeon screens. Until the lobby arrives, opening it is only logged.

#include <string_view>

class ScreenHost;

namespace dungeons_ui {
// Opens the lobby of dungeon `id`.
void show(ScreenHost &host, std::string_view id);
} // namespace dungeons_ui
