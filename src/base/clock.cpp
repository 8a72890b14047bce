#include "base/clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Whole days of a Unix second count; a wall clock set to nonsense gives day 0 rather than an
// undefined conversion.
int64_t whole_days(double unix_seconds) {
    const double days = std::floor(unix_seconds / 86400.0);
    if (!(days > -9.2e18 && days < 9.2e18))
        return days > 0 ? INT64_MAX : (days < 0 ? INT64_MIN : 0);
    return static_cast<int64_t>(days);
}

// Whole seconds, rounded down, within int64 (NaN gives 0).
int64_t clock_floor_seconds(double seconds) {
    const double f = std::floor(seconds);
    if (!(f > -9.2e18 && f < 9.2e18))
        return f > 0 ? INT64_MAX : (f < 0 ? INT64_MIN : 0);
    return static_cast<int64_t>(f);
}

} // namespace

double SystemClock::monotonic_ms() const {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double SystemClock::unix_ms() const {
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

double ServerClock::unix() const {
    if (!synced_)
        return clock_->unix_ms() / 1000.0;
    // A monotonic reading below the sync's holds the time at the sync rather than going back.
    return (server_ms_ + std::max(0.0, mono() - mono_at_sync_)) / 1000.0;
}

int64_t ServerClock::today() const {
    return whole_days(unix());
}

double ServerClock::sync(double server_ms) {
    const double now = mono();
    server_ms_ = server_ms;
    mono_at_sync_ = now;
    device_offset_ = clock_->unix_ms() - now;
    synced_ = true;
    last_skew_s_ = (clock_->unix_ms() - server_ms) / 1000.0;
    return last_skew_s_;
}

bool ServerClock::clock_wrong() const {
    return synced_ && std::fabs(last_skew_s_) > SKEW_S;
}

bool ServerClock::check_tamper() {
    if (!synced_)
        return false;
    const double offset = clock_->unix_ms() - mono();
    if (std::fabs(offset - device_offset_) <= TAMPER_S * 1000.0)
        return false;
    // The new difference is the reference now, so one change is counted once.
    device_offset_ = offset;
    ++tamper_events_;
    return true;
}

void ServerClock::set_offline_cap(double cap_s) {
    const double cap = cap_s > 0.0 ? cap_s : 0.0; // NaN counts as 0 too
    offline_floor_ = clock_floor_seconds(unix() - cap);
}

void ServerClock::set_elapsed_source(std::function<double()> elapsed_ms) {
    const double shown_ms = unix() * 1000.0;
    elapsed_ = std::move(elapsed_ms);
    if (!synced_)
        return;
    server_ms_ = shown_ms;
    mono_at_sync_ = mono();
    device_offset_ = clock_->unix_ms() - mono_at_sync_;
}

void ServerClock::reset() {
    synced_ = false;
    server_ms_ = 0.0;
    mono_at_sync_ = 0.0;
    device_offset_ = 0.0;
    tamper_events_ = 0;
    last_skew_s_ = 0.0;
    offline_floor_ = -1;
}
