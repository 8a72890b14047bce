#pragma once
// The static side of the battle page's performance sampler: the simulation marks the start of each
// step and names its laps, and the leaf host notes its longest page navigation. Timing runs only in
// development builds on the phone (`SAMPLED_BUILD`); everywhere else a mark is one flag test and no
// clock read. The main screen's own sampler (src/shell/proto_perf_sampler.h) takes the laps at each
// frame start. Main thread only, like the tick.

#include "base/clock.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace proto_perf {

#if defined(__ANDROID__) && !defined(NDEBUG)
inline constexpr bool SAMPLED_BUILD = true;
#else
inline constexpr bool SAMPLED_BUILD = false;
#endif

// Name to milliseconds.
using Laps = std::map<std::string, double, std::less<>>;

namespace detail {
extern bool tick_on;
void timed_tick_begin();
void timed_tick_lap(std::string_view name);
} // namespace detail

// Simulation laps: `tick_begin` starts the lap clock, `tick_lap` adds the time since the previous
// mark to `name`.
inline bool tick_on() {
    return detail::tick_on;
}
inline void tick_begin() {
    if (detail::tick_on)
        detail::timed_tick_begin();
}
inline void tick_lap(std::string_view name) {
    if (detail::tick_on)
        detail::timed_tick_lap(name);
}
// Switches lap timing on or off over `clock` (null: the system's monotonic clock); switching empties
// the laps.
void set_tick_on(bool on, const Clock *clock = nullptr);
// The laps gathered since the last take.
const Laps &tick_laps();
// Hands the gathered laps over (`into` loses what it held) and restarts the lap clock, so a lap
// marked outside a step counts from the frame start.
void take_tick_laps(Laps &into);

// The longest page navigation in ms since the sampler's last long-frame line.
double last_nav_ms();
void note_nav_ms(double ms);
void clear_nav_ms();

} // namespace proto_perf
