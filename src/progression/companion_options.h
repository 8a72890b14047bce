#pragma once
// Companion options: rolled stat lines of each witness, and the companion advancement duel.

#include "base/json.h"

#include <cstdint>
#include <string_view>

class GameState;

namespace companion_options {
void apply(Dict &stats, const Dict &state);
// Ends an advance duel.
void finish_duel(GameState &game, bool success);
} // namespace companion_options
