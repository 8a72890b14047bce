#pragma once
// Dungeon candles: the keys of the adventure dungeons. Shop goods and rewards add them here, so the
// colours' homes stay in one place.

#include "base/json.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

class GameState;
class SavedState;

namespace dungeon_keys {

inline constexpr int64_t LIMIT = 1'000'000;
inline constexpr int64_t STOCK_CAP = LIMIT;

// The candle colour of each dungeon that takes candles, and its keyed runs a day (0: no limit).
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 3> DUNGEON_KEY{{
    {"hollow_cave", "glow"},
    {"mourning_rift", "violet"},
    {"vigil_grove", "verdigris"},
}};
inline constexpr std::array<std::pair<std::string_view, int64_t>, 3> DAILY_KEY_RUNS{{
    {"hollow_cave", 2},
    {"mourning_rift", 0},
    {"vigil_grove", 0},
}};
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 3> NAMES{{
    {"glow", "Ash Candle"},
    {"violet", "Rift Candle"},
    {"verdigris", "Grove Candle"},
}};

// The adventure record in its empty form. The candle stock lives in it, and a candle bought or won
// may be its first write, before any adventure rule has run.
Dict empty_adventure();

// Candles of `colour` held: glow and violet from the adventure stock (0 without it), verdigris from
// the wallet `grove_ticket`.
int64_t count(const Dict &state, std::string_view colour);

// Adds `n` candles of `colour` (negative spends), the held count clamped to 0..STOCK_CAP; the
// adventure record is created when absent and its revision left alone. Verdigris goes to the wallet,
// clamped to the game's currency cap. Answers whether the colour is known.
bool add(Dict &state, std::string_view colour, int64_t n);
bool add(SavedState &state, std::string_view colour, int64_t n);
bool add(GameState &game, std::string_view colour, int64_t n);

std::string_view icon(std::string_view colour);

} // namespace dungeon_keys
