#pragma once
// The constellation: crafted stars placed in signs, adding to the hero and to stage gains.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"

#include <cstdint>
#include <string_view>

namespace constellation {
// Only with constellation state.
void apply_to_stats(HeroStats &stats, const Dict &state);
// Completed signs' element amplify into `orb_amplify`.
void apply_amplify(HeroStats &stats, const Dict &state);
// The summed gain (a fraction) of the engraved nodes feeding `buff` in `mode` ("" for every mode); 0
// without the feature.
double gain(const Dict &state, std::string_view mode, std::string_view buff);

inline constexpr std::string_view KEY = "constellation";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Its steps in the hero stat recalculation: the stars, and later their amplification.
void apply_to_hero(GameState &game, HeroStats &stats);
void apply_amplify_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"constellation", StatPoint::Trees, nullptr, apply_to_hero, 100};
inline constexpr StatStep AMPLIFY_STAT_STEP{"constellation_amplify", StatPoint::Bonuses, nullptr,
                                            apply_amplify_to_hero, 190};
} // namespace constellation
