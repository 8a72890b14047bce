// Field cycles, kill rewards and field chests.

#include "game/game_state.h"

// No field cycle pays before the field rules arrive; a retried cycle has nothing to commit.
void GameState::_commit_field_cycle(const Dict & /*chest*/) {}
