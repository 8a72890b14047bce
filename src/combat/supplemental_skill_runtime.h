#pragma once
// The second-region skills that have no catalogue row. The fight uses two of its answers: the hero's
// walking speed factor and the hero's attacks per second.

class GameState;

namespace supplemental_skill_runtime {
// 1 + the catalogue movement buffs in percent / 100 + the beasts' movement bonus.
double move_multiplier(const GameState &game);
// The hero's attacks per second, never below 0.01.
double attack_speed(const GameState &game);
} // namespace supplemental_skill_runtime
