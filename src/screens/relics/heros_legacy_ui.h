#pragma once
// The hero's legacy screen: the relic grid behind its gate, or the run in progress with its three lane
// cards, and the Inheritor's level with its bar and level-up. Opened by the relic hall's "HERO'S
// LEGACY" and by the help library. Every action calls one operation of the legacy rules, closes the
// window, toasts the result and opens the window again, so it always shows the saved state.

#include <cstdint>
#include <string>
#include <string_view>

class ScreenHost;

namespace heros_legacy_ui {

inline constexpr const char *NAME = "HerosLegacyWindow";
inline constexpr const char *TITLE = "HERO'S LEGACY";
inline constexpr const char *INHERITOR_NAME = "LegacyInheritorWindow";
inline constexpr const char *RELIC_NAME = "LegacyRelicCard";
inline constexpr std::string_view HALL_SCENE = "assets/presentation/menu_art_flow/legacy_hall_scene.png";
inline constexpr std::string_view PEDESTAL = "assets/presentation/wyrmblood_v1/stat_pedestal.png";

// The legacy window; a level-up whose timer has ended is written first.
void show(ScreenHost &host);
// The Inheritor window and the window of one relic; each goes back to the legacy window.
void inheritor_panel(ScreenHost &host);
void relic_card(ScreenHost &host, const std::string &id);
// The help page of the legacy, filled with the gate level; it goes back to the legacy window.
void _help(ScreenHost &host);

// The countdown text of a level-up: "RISING  HH:MM:SS".
std::string rising_text(int64_t seconds);

} // namespace heros_legacy_ui
