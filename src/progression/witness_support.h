#pragma once
// Witness support, as far as a spawned enemy takes the companions' opening cut.

#include "base/json.h"

class GameState;

namespace witness_support {
// Once per regular enemy: its health loses the hero's opening share.
void opening(GameState &game, Dict &enemy);
} // namespace witness_support
