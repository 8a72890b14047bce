// The Ash Hour's weekend window against the weekly reset (Sunday 21:00 UTC), its server switch and
// its one-second cache, on a hand-driven server clock.

#include "base/clock.h"
#include "rewards/ash_hour.h"

#include <gtest/gtest.h>

namespace {

// Friday 1 January 2027, 21:00:00 UTC: two days before the weekly reset.
constexpr int64_t FRIDAY_21 = 1798837200;

// The window includes its first second and excludes its end: Friday 21:00:00 is active, Sunday
// 21:00:00 is not. to_change counts to the next switch in either direction, so at the end it is
// 432000 seconds, the five days until Friday.
TEST(AshHour, RunsOverTheLastTwoDaysBeforeTheWeeklyReset) {
    const struct {
        const char *what;
        int64_t t;
        bool active;
        int64_t to_change;
    } rows[] = {
        {"Friday 20:59:59", FRIDAY_21 - 1, false, 1},
        {"Friday 21:00:00", FRIDAY_21, true, ash_hour::SPAN_S},
        {"Saturday noon", FRIDAY_21 + 15 * 3600, true, ash_hour::SPAN_S - 15 * 3600},
        {"Sunday 20:59:59", FRIDAY_21 + ash_hour::SPAN_S - 1, true, 1},
        {"Sunday 21:00:00", FRIDAY_21 + ash_hour::SPAN_S, false, 432000},
        {"Wednesday", FRIDAY_21 - 2 * 86400, false, 2 * 86400},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ash_hour::active_at(row.t), row.active);
        EXPECT_EQ(ash_hour::seconds_to_change_at(row.t), row.to_change);
    }
}

TEST(AshHour, DoublesOnlyWhileTheServerSwitchIsOn) {
    // ManualClock takes milliseconds; this is one hour into the window.
    ManualClock device(double(FRIDAY_21 + 3600) * 1000.0);
    ServerClock clock(device);
    ash_hour::Switch sw;
    EXPECT_FALSE(ash_hour::active(sw, &clock)) << "switched off, even on the weekend";
    EXPECT_EQ(ash_hour::mult(sw, &clock, 0), 1.0);
    sw.enabled = true;
    EXPECT_TRUE(ash_hour::active(sw, &clock));
    // Second 1 instead of 0, so an answer cached for second 0 cannot be returned.
    EXPECT_EQ(ash_hour::mult(sw, &clock, 1), ash_hour::MULT);
}

TEST(AshHour, TheMultiplierIsWorkedOutOncePerSecondUnlessTheClockIsOverridden) {
    ManualClock device(double(FRIDAY_21 - 1) * 1000.0);
    ServerClock clock(device);
    ash_hour::Switch sw;
    sw.enabled = true;
    EXPECT_EQ(ash_hour::mult(sw, &clock, 7), 1.0);
    device.advance_seconds(1); // the boost starts, inside the same monotonic second
    EXPECT_EQ(ash_hour::mult(sw, &clock, 7), 1.0) << "cached for the second";
    EXPECT_EQ(ash_hour::mult(sw, &clock, 8), ash_hour::MULT);

    sw.clock_override = FRIDAY_21 - 1;
    EXPECT_EQ(ash_hour::now(sw, &clock), FRIDAY_21 - 1);
    // Second 8 already holds the boosted value, so 1.0 shows that the override goes past the
    // cache.
    EXPECT_EQ(ash_hour::mult(sw, &clock, 8), 1.0) << "an override is read afresh";
    sw.clock_override = FRIDAY_21;
    EXPECT_EQ(ash_hour::mult(sw, &clock, 8), ash_hour::MULT);
}

} // namespace
