#include "base/clock.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

constexpr double DAY_MS = 86'400'000.0;

TEST(ServerClock, FollowsTheDeviceClockUntilSynced) {
    ManualClock clock(1'700'000'000'500.0);
    ServerClock server(clock);
    EXPECT_DOUBLE_EQ(server.unix(), 1'700'000'000.5);
    clock.advance_seconds(10);
    EXPECT_DOUBLE_EQ(server.unix(), 1'700'000'010.5);
    EXPECT_EQ(server.offline_floor(), -1);
    EXPECT_EQ(&server.clock(), &clock);
}

TEST(ServerClock, TodayTurnsAtUtcMidnight) {
    struct Case {
        double unix_ms;
        int64_t day;
    };
    const Case cases[] = {
        {0.0, 0},
        {DAY_MS - 1.0, 0},
        {DAY_MS, 1},
        {19'000 * DAY_MS - 1.0, 18'999},
        {19'000 * DAY_MS, 19'000},
        {19'000 * DAY_MS + 1.0, 19'000},
        // Before 1970 the day rounds down, not toward zero.
        {-1.0, -1},
        {-DAY_MS, -1},
        {-DAY_MS - 1.0, -2},
    };
    for (const Case &c : cases) {
        ManualClock clock(c.unix_ms);
        EXPECT_EQ(ServerClock(clock).today(), c.day) << c.unix_ms;
    }
}

TEST(ServerClock, TodaySurvivesAnAbsurdWallClock) {
    ManualClock clock(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(ServerClock(clock).today(), 0);
    clock.set_unix_ms(1e300);
    EXPECT_EQ(ServerClock(clock).today(), std::numeric_limits<int64_t>::max());
    clock.set_unix_ms(-std::numeric_limits<double>::infinity());
    EXPECT_EQ(ServerClock(clock).today(), std::numeric_limits<int64_t>::min());
}

TEST(ManualClock, WallClockMovesAloneWhenSet) {
    ManualClock clock(1000.0, 50.0);
    clock.advance_ms(25);
    EXPECT_DOUBLE_EQ(clock.monotonic_ms(), 75.0);
    EXPECT_DOUBLE_EQ(clock.unix_ms(), 1025.0);
    clock.set_unix_ms(0.0);
    EXPECT_DOUBLE_EQ(clock.monotonic_ms(), 75.0);
}

TEST(SystemClock, MonotonicNeverGoesBackAndUnixIsRecent) {
    SystemClock clock;
    const double a = clock.monotonic_ms();
    const double b = clock.monotonic_ms();
    EXPECT_GE(a, 0.0);
    EXPECT_GE(b, a);
    // Later than 2020-01-01: catches a seconds/milliseconds mix-up.
    EXPECT_GT(clock.unix_ms(), 1'577'836'800'000.0);
}

} // namespace
