#pragma once
// The "AD ITEMS" window: one row per advert blessing with its multiplier, its time left (rewritten
// each second while the window is open) and WATCH, which plays an advert for the blessing. The boost
// tray and the window registry open it; the tray shares its icons (ui/blessing_icons.h).

#include <cstdint>
#include <string>
#include <string_view>

class GameState;
class ScreenHost;

namespace ad_items_ui {

inline constexpr const char *TITLE = "AD ITEMS";
inline constexpr const char *WINDOW_NAME = "AdItemsWindow";
inline constexpr const char *PLACEMENT = "blessing";
inline constexpr const char *OFFLINE_NOTE =
    "Time left also boosts offline Gold, EXP and Soul Splinters (half the bonus).";
inline constexpr const char *ICON_TEXT = "%s x%d while it lasts. Each ad adds 1 hour, up to 2 hours.";

std::string_view item_name(std::string_view id);
// "59:59" below an hour, "1:05:09" from an hour on.
std::string time_left(int64_t seconds);
// A row's status line: "Gold 300%", and while it runs "  ·  " and its time left.
std::string _line(const GameState &game, std::string_view id);
// Opens the window.
void show(ScreenHost &host);
// The window registry's fixture: the gold blessing running, the others idle.
void prepare_sample(ScreenHost &host);

} // namespace ad_items_ui
