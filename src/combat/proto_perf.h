#pragma once
// The simulation's side of the battle page's performance sampler: the tick marks the start of each
// step and names its laps, and the leaf host notes its longest page navigation. A profiler belongs
// to the main screen's sampler (src/shell/proto_perf_sampler.h), which lends it to its game for the
// length of a step and takes the laps at each frame start. Timing runs only in development builds
// on the phone (`SAMPLED_BUILD`); everywhere else a mark is a pointer and flag test and no clock
// read. Main thread only, like the tick.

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

class TickProfiler {
public:
    // Timing over `clock` (borrowed; null: the system's monotonic clock).
    explicit TickProfiler(bool on = SAMPLED_BUILD, const Clock *clock = nullptr);
    TickProfiler(const TickProfiler &) = delete;
    TickProfiler &operator=(const TickProfiler &) = delete;

    bool on() const { return on_; }
    // `begin` starts the lap clock, `lap` adds the time since the previous mark to `name`.
    void begin() {
        if (on_)
            timed_begin();
    }
    void lap(std::string_view name) {
        if (on_)
            timed_lap(name);
    }
    // Switches lap timing on or off over `clock` (null: the system's); switching empties the laps.
    void set_on(bool on, const Clock *clock = nullptr);
    // The laps gathered since the last take.
    const Laps &laps() const { return laps_; }
    // Hands the gathered laps over (`into` loses what it held) and restarts the lap clock, so a lap
    // marked outside a step counts from the frame start.
    void take_laps(Laps &into);

    // The longest page navigation in ms since the sampler's last long-frame line.
    double last_nav_ms() const { return nav_ms_; }
    void note_nav_ms(double ms);
    void clear_nav_ms() { nav_ms_ = 0.0; }

private:
    void timed_begin();
    void timed_lap(std::string_view name);

    SystemClock system_;
    const Clock *clock_ = &system_;
    bool on_ = false;
    Laps laps_;
    double lap_start_ = 0.0;
    double nav_ms_ = 0.0;
};

// The marks of the simulation, through the profiler its game was lent (none: nothing is timed).
inline void tick_begin(TickProfiler *profiler) {
    if (profiler)
        profiler->begin();
}
inline void tick_lap(TickProfiler *profiler, std::string_view name) {
    if (profiler)
        profiler->lap(name);
}

} // namespace proto_perf
