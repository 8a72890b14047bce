#pragma once
// Catalogue skills in the fight: the automatic steps the tick runs.

class GameState;

namespace catalogue_skill_runtime {
// The fight step, after the hero, the enemies and the boss.
void tick(GameState &game, double dt);
// The step while the hero travels, before the walk.
void travel_tick(GameState &game, double dt);
// Movement buffs of the running skills, in percent.
double move_buff_percent(const GameState &game);
} // namespace catalogue_skill_runtime
