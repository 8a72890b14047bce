#pragma once
// Lore chains: grades cleared along the training stats, each paying a flat bonus to the hero.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <cstdint>
#include <string_view>

namespace morvane_lore {
// {attack, health, recovery}: the summed rewards of every cleared grade.
Dict bonuses(const Dict &state);

inline constexpr std::string_view KEY = "morvane_lore";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};
} // namespace morvane_lore
