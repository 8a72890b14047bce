#include "economy/ash_hour.h"

#include "cloud/broadcasts.h"
#include "game/game_state.h"

#include <algorithm>

namespace ash_hour {

// The ash hour is switched off until its schedule is configured.
bool active() {
    return false;
}

int64_t seconds_to_change() {
    return 0;
}

double mult() {
    return active() ? MULT : 1.0;
}

} // namespace ash_hour

// Every event window multiplies the field's rewards; together they stop at the broadcasts' cap.
double GameState::_event_mult() const {
    return broadcasts::combined(ash_hour::mult(), broadcasts::mult(&broadcasts(), services().server_clock));
}
