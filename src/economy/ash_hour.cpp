#include "economy/ash_hour.h"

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
