#pragma once
// Familiars: owned and equipped familiars, their strikes and their stat extras.

#include "base/json.h"

#include <cstdint>
#include <string_view>

class GameState;

namespace familiars {
void apply_to_stats(Dict &stats, const Dict &state);
// Counts the strike cooldown down and strikes when it has run out.
void tick(GameState &game, double dt);
} // namespace familiars
