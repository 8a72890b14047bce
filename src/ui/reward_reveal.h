#pragma once
// The reward sheet's helpers other screens use on their own. For now only the art of a reward row;
// the sheet itself comes with the reward screens.

#include "base/json.h"

#include <string>

class GameState;

namespace reward_reveal {
// The art path of a reward row: its `icon` when not empty, else "" for now. `game` may be absent.
std::string icon_for(const GameState *game, const Dict &row);
} // namespace reward_reveal
