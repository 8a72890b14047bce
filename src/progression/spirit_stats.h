#pragma once
// Spirit stats: the totals of the bound lanterns' spirits.

#include "base/json.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"

#include <cstdint>
#include <string_view>

class BoundLanterns;

namespace spirit_stats {
void apply(const BoundLanterns &lanterns, HeroStats &stats, const Dict &state);

// Its step in the hero stat recalculation.
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"spirit_stats", StatPoint::SkillBonuses, nullptr, apply_to_hero, 260};
} // namespace spirit_stats
