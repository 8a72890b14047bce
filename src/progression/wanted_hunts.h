#pragma once
// Wanted hunts: region hunts and their tiers.
// For now only its saved-state check; the feature's rules grow this module.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <array>
#include <cstdint>
#include <string_view>

class GameState;

namespace wanted_hunts {

inline constexpr std::string_view KEY = "wanted_hunts";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Quest numerals, index 0 to 9.
inline constexpr std::array<std::string_view, 10> ROMAN = {"I",  "II",  "III",  "IV", "V",
                                                           "VI", "VII", "VIII", "IX", "X"};
// The hunt region (`name` and the rest) at `index`; empty out of range.
Dict region(const GameState &game, int64_t index);

} // namespace wanted_hunts
