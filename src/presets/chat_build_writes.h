#pragma once
// The game side of skill sets shared in chat: reading the hero's own set to share, and writing a
// received set into the live skill slots or into a battle preset, each with its undo. These are the
// only writers of chat-shared sets; every write goes through a path transaction, so a failed save
// changes nothing.

#include "base/json.h"
#include "cloud/chat_build.h"

#include <cstdint>
#include <string_view>
#include <vector>

class GameState;

namespace chat_build {

// The normalised live slots, or the normalised skills of preset `index` (empty when out of range or
// not a record).
List from_loadout(const GameState &game);
List from_preset(const GameState &game, int64_t index);
std::vector<std::string_view> slot_states(const GameState &game, const List &list);

// Each answers {ok, message} and, past the set's check, `placed`, `missing` and `previous` (the slot
// list or the preset record the write replaced), which the matching undo takes.
Dict apply(GameState &game, const Value &list);
Dict undo(GameState &game, const List &previous);
// The active preset means the live slots, under the fight's skill lock; any other preset is written
// also during a fight.
Dict to_preset(GameState &game, int64_t index, const Value &list);
Dict undo_preset(GameState &game, int64_t index, const Dict &previous);

} // namespace chat_build
