#pragma once
// Witness support: trained tracks of the support companions, and their opening cut on spawned
// enemies.

#include "base/json.h"

#include <cstdint>
#include <string_view>

class GameState;

namespace witness_support {
// Trained ranks of each joined support companion; empty when none.
Dict fingerprint(const Dict &state);
// Once per regular enemy: its health loses the hero's opening share.
void opening(GameState &game, Dict &enemy);
} // namespace witness_support
