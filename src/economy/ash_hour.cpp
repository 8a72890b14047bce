#include "economy/ash_hour.h"

namespace ash_hour {

// The ash hour is switched off until its schedule is configured.
double mult() {
    return 1.0;
}

} // namespace ash_hour
