// Feature operations of the game state.

#include "game/game_state.h"

// No talent node is active any more; granting waits for the talent rules.
void GameState::_auto_grant_nodes() {}
