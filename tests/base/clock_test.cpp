/*
 * Checks the server clock on a manual clock whose wall and monotonic readings are moved by hand,
 * so no test waits for time to pass. Before a sync the server clock follows the device's wall
 * clock; from a sync on it starts at the server's time and grows with the monotonic reading. The
 * skew, the tamper check and the offline floor all depend on that sync. The last test reads the
 * system's real clocks.
 */
#include "base/clock.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

constexpr double DAY_MS = 86'400'000.0;

TEST(ServerClock, FollowsTheDeviceClockUntilSynced) {
    ManualClock clock(1'700'000'000'500.0);
    ServerClock server(clock);
    // The clocks count milliseconds and unix() answers seconds: 1,700,000,000,500 becomes
    // 1,700,000,000.5.
    EXPECT_DOUBLE_EQ(server.unix(), 1'700'000'000.5);
    clock.advance_seconds(10);
    EXPECT_DOUBLE_EQ(server.unix(), 1'700'000'010.5);
    // -1 means there is no floor yet, as nothing has been synced.
    EXPECT_EQ(server.offline_floor(), -1);
    // Compares addresses: the server clock works on the caller's clock itself, which therefore has
    // to outlive it.
    EXPECT_EQ(&server.clock(), &clock);
}

TEST(ServerClock, TodayTurnsAtUtcMidnight) {
    struct Case {
        double unix_ms;
        int64_t day;
    };
    // The day is the time divided by the day length, rounded down: one millisecond short of 19,000
    // days is still day 18,999, and one millisecond before -1 day is already day -2.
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
    // Converting NaN or an out-of-range double to int64_t is undefined in C++, so these need
    // values of their own: 0 for NaN and the nearest limit of the type for the rest.
    ManualClock clock(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(ServerClock(clock).today(), 0);
    clock.set_unix_ms(1e300);
    EXPECT_EQ(ServerClock(clock).today(), std::numeric_limits<int64_t>::max());
    clock.set_unix_ms(-std::numeric_limits<double>::infinity());
    EXPECT_EQ(ServerClock(clock).today(), std::numeric_limits<int64_t>::min());
}

TEST(ServerClock, SkewIsMeasuredAtTheSyncAndOnlyBeyondTenMinutesIsWrong) {
    struct Case {
        double device_minus_server_s;
        bool wrong;
    };
    // The limit itself still passes: 600 s either way is accepted and 601 s is not.
    for (const Case &c : {Case{0.0, false}, Case{600.0, false}, Case{601.0, true}, Case{-600.0, false},
                          Case{-601.0, true}, Case{0.5, false}}) {
        SCOPED_TRACE(c.device_minus_server_s);
        ManualClock clock(1'700'000'000'000.0, 40'000.0);
        ServerClock server(clock);
        EXPECT_FALSE(server.clock_wrong()); // never before a sync
        // The server's time is made by taking the difference off the device's, so the answer is
        // device minus server: positive when the device runs ahead.
        EXPECT_DOUBLE_EQ(server.sync(clock.unix_ms() - c.device_minus_server_s * 1000.0),
                         c.device_minus_server_s);
        EXPECT_DOUBLE_EQ(server.last_skew_s(), c.device_minus_server_s);
        EXPECT_TRUE(server.synced());
        EXPECT_EQ(server.clock_wrong(), c.wrong);
    }
}

TEST(ServerClock, RunsFromTheServerTimeOnTheMonotonicClock) {
    ManualClock clock(1'700'000'000'000.0, 40'000.0);
    ServerClock server(clock);
    server.sync(1'600'000'000'000.0);
    EXPECT_DOUBLE_EQ(server.unix(), 1'600'000'000.0);
    clock.advance_seconds(2.5);
    EXPECT_DOUBLE_EQ(server.unix(), 1'600'000'002.5);
    // The player moves the device clock: the game's time does not follow.
    clock.set_unix_ms(clock.unix_ms() + 3'600'000.0);
    EXPECT_DOUBLE_EQ(server.unix(), 1'600'000'002.5);
    // A monotonic reading below the sync's holds the time at the sync.
    clock.set_monotonic_ms(10'000.0);
    // The sync was at 40,000 ms, so the elapsed time would be -30,000 ms; it counts as 0 and the
    // time stops at the synced value.
    EXPECT_DOUBLE_EQ(server.unix(), 1'600'000'000.0);
    // A later sync anchors it again.
    clock.set_monotonic_ms(50'000.0);
    server.sync(1'600'000'100'000.0);
    clock.advance_ms(1);
    EXPECT_DOUBLE_EQ(server.unix(), 1'600'000'100.001);
    // 1,600,000,100 s divided by 86,400 is 18,518.5. The device's wall clock would give a day
    // above 19,000, so the day comes from the server's time.
    EXPECT_EQ(server.today(), 18'518);
}

TEST(ServerClock, ADeviceClockChangeIsCountedOnce) {
    struct Case {
        double moved_s;
        bool tamper;
    };
    // A change counts when the wall clock has moved more than 120 s further than the monotonic
    // one, in either direction: 120 passes, 120.001 is counted.
    for (const Case &c : {Case{3600.0, true}, Case{-3600.0, true}, Case{120.0, false}, Case{-120.0, false},
                          Case{120.001, true}, Case{-120.001, true}, Case{0.0, false}}) {
        SCOPED_TRACE(c.moved_s);
        ManualClock clock(1'700'000'000'000.0, 40'000.0);
        ServerClock server(clock);
        EXPECT_FALSE(server.check_tamper()); // not before a sync
        // A jump made before the sync must not count afterwards: the comparison starts from the
        // wall reading at the sync.
        clock.set_unix_ms(clock.unix_ms() + 999'000.0);
        EXPECT_FALSE(server.check_tamper());
        server.sync(1'700'000'000'000.0);
        clock.advance_seconds(30); // time passing is no change
        EXPECT_FALSE(server.check_tamper());
        clock.set_unix_ms(clock.unix_ms() + c.moved_s * 1000.0);
        EXPECT_EQ(server.check_tamper(), c.tamper);
        // The change has been reported once, so asking again without another move answers false
        // and leaves the count at 1.
        EXPECT_FALSE(server.check_tamper());
        EXPECT_EQ(server.tamper_events(), c.tamper ? 1 : 0);
    }
}

TEST(ServerClock, TheOfflineFloorIsTheCapBeforeNow) {
    struct Case {
        double cap_s;
        int64_t floor;
    };
    // Server time 1,600,000,000.7 s.
    for (const Case &c :
         {Case{3600.0, 1'599'996'400}, Case{0.0, 1'600'000'000}, Case{-50.0, 1'600'000'000},
          Case{std::numeric_limits<double>::quiet_NaN(), 1'600'000'000}, Case{0.9, 1'599'999'999}}) {
        SCOPED_TRACE(c.cap_s);
        ManualClock clock(1'700'000'000'000.0, 40'000.0);
        ServerClock server(clock);
        server.sync(1'600'000'000'700.0);
        server.set_offline_cap(c.cap_s);
        // The cap is taken off the server's time and the result rounded down: 1,600,000,000.7 -
        // 0.9 is 1,599,999,999.8, which gives 1,599,999,999. A negative or NaN cap counts as 0.
        EXPECT_EQ(server.offline_floor(), c.floor);
    }
}

TEST(ServerClock, ResetGoesBackToTheDeviceClock) {
    ManualClock clock(1'700'000'000'000.0, 40'000.0);
    ServerClock server(clock);
    server.sync(1'600'000'000'000.0 - 1'000'000.0);
    server.set_offline_cap(60);
    clock.set_unix_ms(clock.unix_ms() + 500'000.0);
    // An assertion, because the checks after the reset only mean something if there was a counted
    // change to clear.
    ASSERT_TRUE(server.check_tamper());
    server.reset();
    EXPECT_FALSE(server.synced());
    EXPECT_EQ(server.offline_floor(), -1);
    EXPECT_EQ(server.tamper_events(), 0);
    EXPECT_DOUBLE_EQ(server.last_skew_s(), 0.0);
    EXPECT_FALSE(server.clock_wrong());
    EXPECT_DOUBLE_EQ(server.unix(), clock.unix_ms() / 1000.0);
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
    // Two readings in a row may fall on the same tick, so equal values pass.
    EXPECT_GE(b, a);
    // Later than 2020-01-01: catches a seconds/milliseconds mix-up.
    EXPECT_GT(clock.unix_ms(), 1'577'836'800'000.0);
}

} // namespace
