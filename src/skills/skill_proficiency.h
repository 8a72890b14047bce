#pragma once
// Skill proficiency, "Skill Lore" to the player: every catalogue skill rank past the first is a point,
// every so many points a level, and each level adds damage to all four elements. Derived from the
// skill ranks alone; the stat recalculation calls `apply`, the skills page shows level and gauge.

#include "base/json.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"

#include <cstdint>
#include <string_view>

class ContentDB;
class GameState;

namespace skill_proficiency {
// Where the curve stops compounding and goes on in a straight line.
inline constexpr int64_t SOFT = 328;

// Over the ranked skills of the catalogue: the rank less 1, at least 0, summed. Ranks that are not
// finite numbers count 0; the sum saturates.
int64_t points(const Dict &state, const ContentDB &data);
// Points per proficiency level: the catalogue rule, at least 1.
int64_t points_per_level(const ContentDB &data);
// The level the points make, and the points toward the next one.
int64_t level(const Dict &state, const ContentDB &data);
int64_t gauge(const Dict &state, const ContentDB &data);
// The damage percent of proficiency level `x`: 5 x 1.07^floor(x / 5), rounded, up to SOFT, then
// linear with the last step's slope.
double bonus_percent(int64_t x);
// The stat hook: the level's percent on the four elements, and {level, percent} for the screens.
void apply(const GameState &game, HeroStats &stats);
// Saves from before the lore gauge: the grounds slots their points reach, and a selected stage moved
// down by the strength the points no longer give.
void lore_gauge_v1(Dict &document, const ContentDB &data);
inline constexpr SaveMigrationStep LORE_GAUGE_MIGRATION{"skill_lore_gauge_v1", lore_gauge_v1};

// Its step in the hero stat recalculation.
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"skill_proficiency", StatPoint::SkillBonuses, nullptr, apply_to_hero,
                                    240};

// Everything the game registers of the feature, for the feature list.
inline constexpr Feature FEATURE{
    .name = "skill_proficiency",
    .stat_steps = {&STAT_STEP},
    .migrations = placed<60, LORE_GAUGE_MIGRATION>,
};

} // namespace skill_proficiency
