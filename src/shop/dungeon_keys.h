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
// The colours in their order, with their names, their pictures in the presentation icons folder and
// the reward types that deliver them.
inline constexpr std::array<std::string_view, 3> COLORS{"glow", "violet", "verdigris"};
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 3> NAMES{{
    {"glow", "Ash Candle"},
    {"violet", "Rift Candle"},
    {"verdigris", "Grove Candle"},
}};
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 3> ICONS{{
    {"glow", "ash_candle_v01.png"},
    {"violet", "rift_candle_v01.png"},
    {"verdigris", "grove_candle_v01.png"},
}};
inline constexpr std::string_view ICON_FOLDER = "assets/presentation/icons/";
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 3> REWARD_TYPES{{
    {"glow", "morvane_quill"},
    {"violet", "violet_quill"},
    {"verdigris", "grove_ticket"},
}};

// The adventure record in its empty form. The candle stock lives in it, and a candle bought or won
// may be its first write, before any adventure rule has run.
Dict empty_adventure();

// Candles of `colour` held: glow and violet from the adventure stock (0 without it), verdigris from
// the wallet `grove_ticket`.
int64_t count(const Dict &state, std::string_view colour);

// Adds `n` candles of `colour` (negative spends), the held count clamped to 0..STOCK_CAP; the
// adventure record is created when absent and its revision left alone. Verdigris goes to the wallet
// `grove_ticket`, whose count an adding never lowers (the reward applier may have paid it past the
// cap). Answers whether the colour is known.
bool add(Dict &state, std::string_view colour, int64_t n);
bool add(SavedState &state, std::string_view colour, int64_t n);
bool add(GameState &game, std::string_view colour, int64_t n);

// The colour's icon path; the Ash Candle's for any other text.
std::string icon(std::string_view colour);

} // namespace dungeon_keys
