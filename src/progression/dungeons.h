#pragma once
// Daily dungeons entered from a field fight.

#include "base/json.h"
#include "save/save_reader.h"

#include <cstdint>
#include <string_view>

class GameState;

namespace dungeons {
// Ends a dungeon run and settles it by its kind.
void finish(GameState &game, bool success);

inline constexpr std::string_view KEY = "dungeons";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
} // namespace dungeons
