// Offline rewards and the foreground presence file.

#include "game/game_state.h"

// The presence file is written once offline rewards count time away from it.
bool GameState::record_foreground_presence(int64_t /*now*/) {
    return false;
}
