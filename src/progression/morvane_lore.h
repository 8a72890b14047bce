#pragma once
// Lore chains: grades cleared along the training stats, each paying a flat bonus to the hero.

#include "base/json.h"

#include <cstdint>
#include <string_view>

namespace morvane_lore {
// {attack, health, recovery}: the summed rewards of every cleared grade.
Dict bonuses(const Dict &state);
} // namespace morvane_lore
