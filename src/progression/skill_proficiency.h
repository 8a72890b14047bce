#pragma once
// Skill proficiency: ranks of catalogue skills beyond the first, paying elemental damage.

#include "base/json.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"

#include <cstdint>
#include <string_view>

class ContentDB;
class GameState;

namespace skill_proficiency {
void apply(const GameState &game, HeroStats &stats);

// Over the ranked skills of the skills table: the rank less 1, at least 0, summed. Ranks that are not
// finite numbers count 0; the sum saturates.
int64_t points(const Dict &state, const ContentDB &data);
// The bonus percent of `x` points: 5 x 1.07^floor(x / 5), rounded, up to 328 points, then linear.
double bonus_percent(int64_t x);
// Points per proficiency level (the catalogue rule; 1 until it is configured), at least 1.
int64_t points_per_level();
// Saves from before the lore gauge: the grounds slots their points reach, and a selected stage moved
// down by the strength the points no longer give.
void lore_gauge_v1(Dict &document, const ContentDB &data);
inline constexpr SaveMigrationStep LORE_GAUGE_MIGRATION{"skill_lore_gauge_v1", lore_gauge_v1};

// Its step in the hero stat recalculation.
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"skill_proficiency", StatPoint::SkillBonuses, nullptr, apply_to_hero,
                                    240};
} // namespace skill_proficiency
