#pragma once
// The vigil font: rows levelled with oil, multiplying attack and health.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"

#include <cstdint>
#include <string_view>

namespace vigil_font {
void apply(const Dict &state, HeroStats &stats);

// The font's lantern oil cap, and a credit of oil won elsewhere. Until the font's levels arrive it
// keeps nothing.
inline constexpr double OIL_CAP = 9'000'000'000'000'000.0;
void credit_oil(GameState &game, double oil);

inline constexpr std::string_view KEY = "vigil_font";

// The font's sub-state, or its empty form {version 1, revision 0, oil 0, earned 0, rows {}}; its `oil`
// is the Lantern Oil held, which the spirits spend on their levels and get back on a reset.
Dict view(const Dict &state);
// How far the font's awakening lifts the level cap of spirits of grade 5 or more; no awakening step
// exists yet.
int64_t level_expand(const Dict &state);

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Its step in the hero stat recalculation.
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"vigil_font", StatPoint::Bonuses, nullptr, apply_to_hero, 210};
} // namespace vigil_font
