#pragma once
// The memory tree: nodes bought with points from first clears, some counting only in dungeons.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"
#include "game/hero_stat_record.h"
#include "game/stat_hooks.h"

#include <cstdint>
#include <string_view>

namespace memory_tree {
void apply_to_stats(HeroStats &stats, const Dict &state, bool dungeon);

inline constexpr std::string_view KEY = "memory_tree";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// Its step in the hero stat recalculation.
void apply_to_hero(GameState &game, HeroStats &stats);
inline constexpr StatStep STAT_STEP{"memory_tree", StatPoint::Trees, nullptr, apply_to_hero, 90};
} // namespace memory_tree
