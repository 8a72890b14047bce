// Active skill slots and their capacity.

#include "game/game_state.h"

// A cooldown skill's first cast waits in the fights that are tests of strength.
bool GameState::first_cast_waits() {
    const std::string mode = json::text(combat, "mode");
    return mode == "boss" || mode == "dungeon" || mode == "trial" || mode == "advance";
}
