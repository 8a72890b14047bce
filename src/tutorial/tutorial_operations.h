#pragma once
// The tutorials' operations on a game: the record the director keeps, made and classified or migrated
// when due, the seen gates, the director's save and the settings switch. The game state's tutorial
// operations call these.

#include "base/json.h"

class GameState;

namespace tutorial_operations {

Dict &tutorial_record(GameState &game);
void tutorial_gates_seen(GameState &game);
bool save_tutorials(GameState &game);
Dict set_tutorials_enabled(GameState &game, bool on);

} // namespace tutorial_operations
