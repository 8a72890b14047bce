#pragma once
// The dungeon lobby: one dungeon's purpose, boss, depth dial, rewards, time limit, entry cost,
// candles and advert entry, and the plate that enters a run and goes to the battle page. The map
// opens it, and the battle page brings it back when a run's reveal is closed. Every pick rebuilds
// the whole window from the rules; the picks (depth, multiplier, ember reward) are kept on the host
// until the app closes, never saved.

#include <functional>
#include <string_view>

class ScreenHost;

namespace dungeons_ui {

inline constexpr const char *WINDOW = "DungeonWindow";

// Builds the lobby of dungeon `id`; `on_enter` runs after a successful entry.
void show(ScreenHost &host, std::string_view id, std::function<void()> on_enter = {});
// The dungeon's help sheet; leaving it builds the lobby again.
void _help(ScreenHost &host, std::string_view id, std::function<void()> on_enter = {});
// Closes the window and builds it again.
void _reopen(ScreenHost &host, std::string_view id, std::function<void()> on_enter = {});

} // namespace dungeons_ui
