#include "combat/proto_perf.h"

// Desktop and test builds have no sampler running.
namespace proto_perf {
void tick_begin() {}
void tick_lap(std::string_view /*name*/) {}
} // namespace proto_perf
