#include "base/clock.h"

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
    return clock_->unix_ms() / 1000.0;
}

int64_t ServerClock::today() const {
    return whole_days(unix());
}
