// Hero normal attacks and enemy strikes.

#include "game/game_state.h"

// No normal attack runs before the hero's swing exists, so there is nothing to cancel.
void GameState::_cancel_normal_action(std::string_view /*reason*/) {}
