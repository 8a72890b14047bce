#pragma once
// Beasts, as far as the fight steps them and walking reads their speed.

#include "base/json.h"

#include <string_view>

class GameState;

namespace beasts {
void tick(GameState &game, double dt);
// Counts one trigger of `kind` ("kills", "skill_casts") for the partner beast.
void on_trigger(GameState &game, std::string_view kind);
// Walking speed bonus as a fraction; 0 when no beast gives one.
double move_speed_bonus(const Dict &state, const Dict &combat);
} // namespace beasts
