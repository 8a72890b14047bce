#pragma once
// Boss traits: a boss may carry one trait that changes how it takes hits (a guard against the first
// hit of every skill action, a single regrowth at low health) or grows its attack with each use of
// one pattern. Its counters live in the boss's enemy record, so a new boss record starts fresh.

#include "base/json.h"

#include <string_view>

class GameState;
struct Enemy;

namespace boss_traits {
// The boss row's `trait` record, or an empty one.
const Dict &of(const GameState &game, std::string_view boss_id);
// The factor on a hit's amount against `enemy`.
double incoming_factor(GameState &game, Enemy &enemy, std::string_view skill_action_uid);
// After every hit that reached the enemy's health.
void after_damage(GameState &game, Enemy &enemy);
// After one of the boss's patterns resolved with the fight still standing.
void after_pattern(GameState &game, Enemy &boss, const Dict &pattern);
} // namespace boss_traits
