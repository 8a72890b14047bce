/*
 * Reads the game's server clock for the rules, with a fallback in each function for a game whose
 * services hold none.
 */
#include "game/server_time.h"

#include "base/clock.h"
#include "base/json.h"
#include "game/game_state.h"

#include <cmath>

namespace server_time {

double unix_now(const GameState &game) {
    const ServerClock *clock = game.services().server_clock;
    return clock ? clock->unix() : 0.0;
}

int64_t second(const GameState &game) {
    const ServerClock *clock = game.services().server_clock;
    // Floor, not a cast, so -0.5 becomes -1 rather than 0.
    return clock ? json::saturate_int64(std::floor(clock->unix())) : 0;
}

int64_t day(const GameState &game, int64_t without_clock) {
    const ServerClock *clock = game.services().server_clock;
    return clock ? clock->today() : without_clock;
}

} // namespace server_time
