// Travel, waves and spawning.

#include "game/game_state.h"

// The wave flow arrives with the tick; until then no wave starts and no enemy enters.
void GameState::_next_wave() {}

void GameState::_spawn_enemy(std::string_view /*id*/, bool /*elite*/, double /*reserved_world_x*/) {}
