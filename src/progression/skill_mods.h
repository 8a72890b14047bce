#pragma once
// Skill refinements and socketed stones.

#include "base/json.h"

#include <cstdint>
#include <string_view>

class GameState;

namespace skill_mods {
// Only when the player has refinements.
void apply_stats(const GameState &game, Dict &stats);
} // namespace skill_mods
