#pragma once
// Boss traits: a boss may carry one trait that changes how it takes hits (a guard against the first
// hit of every skill action, a single regrowth at low health) or grows its attack. Its counters live
// in the boss's enemy record. The damage of a hit on an enemy calls the two hooks here.

#include <string_view>

class GameState;
struct Enemy;

namespace boss_traits {
// The factor on a hit's amount against `enemy`.
double incoming_factor(GameState &game, Enemy &enemy, std::string_view skill_action_uid);
// After every hit that reached the enemy's health.
void after_damage(GameState &game, Enemy &enemy);
} // namespace boss_traits
