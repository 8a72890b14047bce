#pragma once
// Developer scenes for the summon windows: once play has begun, the game takes a fixed summoning
// state (past the mantle, spirit, relic and talisman gates, Diamonds and tickets to spend, two relics
// raised, a few talisman draws), stops saving, and opens one summon window.
//
//   dravik --headless --scene summon:mantles --frames 60 --shot mantles.png

#include <array>
#include <string_view>

class AtlasMain;
class GameState;
class ScreenHost;

namespace summon_windows_scene {

inline constexpr std::string_view PREFIX = "summon:";
// The windows after "summon:".
inline constexpr std::array<std::string_view, 12> WINDOWS = {
    "mantles", "spirits",    "spirit_odds", "talismans",   "talisman_odds",       "weapon_odds",
    "relics",  "relic_odds", "milestones",  "skill_cards", "talisman_milestones", "card_odds"};

// The state the scenes show (and the benchmarks start from): kept in memory only.
void seed(GameState &game);
// Opens the window named after "summon:"; false for a name it does not know.
bool open(ScreenHost &host, std::string_view window);
// Opens the window over the host once play has begun.
void dress(AtlasMain &host, std::string_view window);

} // namespace summon_windows_scene
