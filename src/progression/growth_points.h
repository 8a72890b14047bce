#pragma once
// Growth points: points earned by levels and spent on growth stats. The hero stat recalculation applies
// the spent points in three parts (flat, secondary and percent); the growth screens grow this module.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/saved_state.h"
#include "game/stat_hooks.h"

#include <cstdint>

class GameState;
#include <string_view>

namespace growth_points {
// Once per save (when `tree_refund` is absent) refunds the retired talent tree's points.
void refund_tree(SavedState &state);
void apply_flat(HeroStats &stats, const Dict &state);
void apply_secondary(HeroStats &stats, const Dict &state);
void apply_percent(HeroStats &stats, const Dict &state);

inline constexpr std::string_view KEY = "growth_points";

// The point budget: the rules' base points, points per level × (level - 1) and the talent refund;
// the points not yet spent (at least 0); the rules document (empty until the growth screens bring it).
void ensure(SavedState &state);
int64_t budget(const Dict &state);
int64_t available(const Dict &state);
Dict rules();
// Spending and the diamond reset; until the point rules arrive they answer that the feature is not
// available and change nothing.
Dict spend(GameState &game, std::string_view stat, int64_t count);
Dict reset(GameState &game);

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};
// Saves from before growth points get an empty record.
void migrate_v1(Dict &document, const ContentDB &data);
inline constexpr SaveMigrationStep MIGRATION{"growth_points_v1", migrate_v1};

// Its steps in the hero stat recalculation: the talent refund, then the flat, secondary and percent bonuses.
void refund_tree_for_hero(GameState &game);
void apply_flat_to_hero(GameState &game, HeroStats &stats);
void apply_secondary_to_hero(GameState &game, HeroStats &stats);
void apply_percent_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep TALENT_REFUND_STEP{"talent_refund", StatPoint::Character, refund_tree_for_hero,
                                             nullptr, 20};
inline constexpr StatStep FLAT_STAT_STEP{"growth_flat", StatPoint::Base, nullptr, apply_flat_to_hero, 50};
inline constexpr StatStep SECONDARY_STAT_STEP{"growth_secondary", StatPoint::Trees, nullptr,
                                              apply_secondary_to_hero, 110};
inline constexpr StatStep PERCENT_STAT_STEP{"growth_percent", StatPoint::Final, nullptr,
                                            apply_percent_to_hero, 280};
} // namespace growth_points
