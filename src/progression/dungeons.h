#pragma once
// Daily dungeons entered from a field fight.

#include "base/json.h"

#include <cstdint>
#include <string_view>

class GameState;

namespace dungeons {
// Ends a dungeon run and settles it by its kind.
void finish(GameState &game, bool success);
} // namespace dungeons
