#pragma once
// The lore trials board: one card per grade (every completed grade and the next two), a tile per
// chain and grade, and a grade's detail window whose challenge starts the trial. The training page
// opens it from its lore button and marks that button while some trial can be fought. The screen
// changes nothing itself: it calls the rules' `start` and shows the answer.

#include <cstdint>
#include <string_view>

class GameState;
class ScreenHost;

namespace morvane_lore_ui {

inline constexpr const char *NAME = "MorvaneLoreWindow";
inline constexpr const char *DETAIL = "MorvaneLoreDetail";
inline constexpr const char *CHAIN_ART = "assets/presentation/icons/morvane_lore/lore_%s.png";
inline constexpr const char *DEATHBLOW_ART = "assets/presentation/growth_stats_v01/stat_death_strike_v01.png";
inline constexpr float LARGE_TILE = 120, SMALL_TILE = 56;

void show(ScreenHost &host);
// Some chain's next grade can be fought now.
bool any_ready(const GameState &game);
// The detail window of one grade of a chain.
void _detail(ScreenHost &host, std::string_view chain, int64_t grade);

} // namespace morvane_lore_ui
