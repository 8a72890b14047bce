// Feature operations of the game state: class, gender, profile and the talent nodes.

#include "game/game_state.h"

// Grants the nodes marked to be granted on their own; the talent rules grow it.
void GameState::_auto_grant_nodes() {}
