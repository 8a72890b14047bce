#pragma once
// The catalogue skill runtime: every skill that can be slotted and cast, with its always-on and
// stacking bonuses, and the automatic steps the tick runs.

#include "base/json.h"

#include <cstdint>
#include <string_view>

class GameState;

namespace catalogue_skill_runtime {
// Merges the catalogue skills into the game's skill table.
void inject(GameState &game);
// {attack_percent, speed_percent, speed_cap} of the always-on and stacking catalogue skills.
Dict stat_percents(const GameState &game);

// The fight step, after the hero, the enemies and the boss.
void tick(GameState &game, double dt);
// The step while the hero travels, before the walk.
void travel_tick(GameState &game, double dt);
// Movement buffs of the running skills, in percent.
double move_buff_percent(const GameState &game);

// Hooks of the hits: an evasion that makes the hero avoid every hit, the damage recording skills
// keep, and one normal attack counted toward the charge skills.
bool evading(const GameState &game);
void on_damage(GameState &game, double amount);
void on_basic_attack(GameState &game);
} // namespace catalogue_skill_runtime
