#pragma once
// The battle page's performance sampler: the simulation marks the start of each step and names its
// laps, and the main screen's frame loop marks the laps of each frame. It keeps time only in
// development builds on the phone; everywhere else the marks cost nothing.

#include <string_view>

namespace proto_perf {
void tick_begin();
void tick_lap(std::string_view name);

// A frame of the main screen: its start, a lap since the previous mark, the frame's interval and
// combat phase, and its end (which closes a last lap "rest").
void begin_main();
void lap(std::string_view name);
void sample(double frame_seconds, std::string_view phase);
void end_main();

// The longest page rebuild seen so far, in milliseconds, for the long-frame report.
double &last_nav_ms();
// Whether the sampler keeps time (development builds on the phone only).
bool tick_on();
} // namespace proto_perf
