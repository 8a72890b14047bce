#pragma once
// Skill proficiency: ranks of catalogue skills beyond the first, paying elemental damage.

#include "base/json.h"

#include <cstdint>
#include <string_view>

class GameState;

namespace skill_proficiency {
void apply(const GameState &game, Dict &stats);
} // namespace skill_proficiency
