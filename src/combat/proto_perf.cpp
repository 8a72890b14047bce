/*
 * Gathers the time between marks into named laps: each lap adds what has passed since the previous
 * mark, then becomes the mark for the next.
 */
#include "combat/proto_perf.h"

#include <algorithm>
#include <cmath>

namespace proto_perf {

TickProfiler::TickProfiler(bool on, const Clock *clock) {
    set_on(on, clock);
}

void TickProfiler::timed_begin() {
    lap_start_ = clock_->monotonic_ms();
}

void TickProfiler::timed_lap(std::string_view name) {
    const double now = clock_->monotonic_ms();
    auto it = laps_.find(name);
    if (it == laps_.end())
        it = laps_.emplace(std::string(name), 0.0).first;
    it->second += now - lap_start_;
    lap_start_ = now;
}

void TickProfiler::set_on(bool on, const Clock *clock) {
    clock_ = clock ? clock : &system_;
    laps_.clear();
    on_ = on;
    lap_start_ = on ? clock_->monotonic_ms() : 0.0;
}

void TickProfiler::take_laps(Laps &into) {
    into.clear();
    into.swap(laps_);
    // Without this, the next lap would reach back to a mark from before the take.
    if (on_)
        lap_start_ = clock_->monotonic_ms();
}

void TickProfiler::note_nav_ms(double ms) {
    // An infinite reading would otherwise stay the maximum until cleared.
    if (std::isfinite(ms))
        nav_ms_ = std::max(nav_ms_, ms);
}

} // namespace proto_perf
