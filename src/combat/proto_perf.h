#pragma once
// The battle page's performance sampler: the simulation marks the start of each step and names its
// laps. It keeps time only in development builds on the phone; everywhere else the marks cost nothing.

#include <string_view>

namespace proto_perf {
void tick_begin();
void tick_lap(std::string_view name);
} // namespace proto_perf
