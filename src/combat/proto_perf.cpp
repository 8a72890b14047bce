#include "combat/proto_perf.h"

// Desktop and test builds have no sampler running.
namespace proto_perf {
void tick_begin() {}
void tick_lap(std::string_view /*name*/) {}
void begin_main() {}
void lap(std::string_view /*name*/) {}
void sample(double /*frame_seconds*/, std::string_view /*phase*/) {}
void end_main() {}
double &last_nav_ms() {
    static double longest = 0;
    return longest;
}
bool tick_on() {
    return false;
}
} // namespace proto_perf
