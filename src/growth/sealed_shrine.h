#pragma once
// The sealed shrine: statues whose options add to the hero, the soul weapon and the elements.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"

#include <cstdint>
#include <string_view>

namespace sealed_shrine {
// Summed option values by stat (`character_atk`, `character_hp`, `soul_weapon_atk`, ...); empty without
// shrine state.
Dict totals(const Dict &state);
// Element and skill amplify into the stats; stores `sealed_shrine`.
void apply_to_stats(HeroStats &stats, const Dict &state);

inline constexpr std::string_view KEY = "sealed_shrine";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Its step in the hero stat recalculation; the recalculation reads `totals` for the item multipliers.
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"sealed_shrine", StatPoint::Bonuses, nullptr, apply_to_hero, 180};

// The totals it gives the hero stat recalculation.
Dict stat_reading(const GameState &game);
inline constexpr Placed<StatReader> STAT_READERS[] = {
    {30, {StatInput::ShrineTotals, stat_reading}},
};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "sealed_shrine",
    .saved = SAVED,
    .stat_steps = {&STAT_STEP},
    .stat_readers = STAT_READERS,
};

} // namespace sealed_shrine
