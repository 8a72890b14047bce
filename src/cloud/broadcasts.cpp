#include "cloud/broadcasts.h"

namespace broadcasts {

// No broadcast is received before the online client exists.
double mult() {
    return 1.0;
}

Dict active_buff() {
    return {};
}

double now(const ServerClock &clock) {
    return clock.unix();
}

} // namespace broadcasts
