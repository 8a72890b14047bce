#include "combat/proto_perf.h"

#include <algorithm>
#include <cmath>

namespace proto_perf {

namespace {

struct TickSide {
    SystemClock system;
    const Clock *clock = &system;
    Laps laps;
    double lap_start = 0.0;
    double nav_ms = 0.0;
};

TickSide &side() {
    static TickSide s;
    return s;
}

} // namespace

namespace detail {

bool tick_on = SAMPLED_BUILD;

void timed_tick_begin() {
    TickSide &s = side();
    s.lap_start = s.clock->monotonic_ms();
}

void timed_tick_lap(std::string_view name) {
    TickSide &s = side();
    const double now = s.clock->monotonic_ms();
    auto it = s.laps.find(name);
    if (it == s.laps.end())
        it = s.laps.emplace(std::string(name), 0.0).first;
    it->second += now - s.lap_start;
    s.lap_start = now;
}

} // namespace detail

void set_tick_on(bool on, const Clock *clock) {
    TickSide &s = side();
    s.clock = clock ? clock : &s.system;
    s.laps.clear();
    detail::tick_on = on;
    s.lap_start = on ? s.clock->monotonic_ms() : 0.0;
}

const Laps &tick_laps() {
    return side().laps;
}

void take_tick_laps(Laps &into) {
    TickSide &s = side();
    into.clear();
    into.swap(s.laps);
    if (detail::tick_on)
        s.lap_start = s.clock->monotonic_ms();
}

double last_nav_ms() {
    return side().nav_ms;
}

void note_nav_ms(double ms) {
    if (std::isfinite(ms))
        side().nav_ms = std::max(side().nav_ms, ms);
}

void clear_nav_ms() {
    side().nav_ms = 0.0;
}

} // namespace proto_perf
