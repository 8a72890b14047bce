/*
 * Checks how one weekly moment, Sunday 21:00 UTC, is turned into local clock times, countdowns,
 * translated texts, and day and week keys. The tables hang on two fixed instants, MONDAY and
 * CLOSE, so the expected values do not depend on when the tests run. Zones are mostly passed in as
 * a bias in minutes ahead of UTC, which keeps the machine's own zone out of the results. The last
 * ResetClock test proves that independence: ZoneGuard changes the process's zone, and
 * zone_free_results gathers the same results under each zone for comparison.
 */
#include "cloud/reset_clock.h"

#include "cloud/social_rules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

using namespace reset_clock;

namespace {

// Monday 2024-01-01 00:00 UTC.
constexpr int64_t MONDAY = 1'704'067'200;
constexpr int64_t HOUR = 3600;
// Sunday 2024-01-07 21:00 UTC: a weekly close, and a daily reset.
constexpr int64_t CLOSE = MONDAY + 6 * DAY_S + 21 * HOUR;

// Sets the process's time zone for one test and puts the old one back.
class ZoneGuard {
public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may not survive a change to the variable. The tzset call makes the C library take up the new
    // zone.
    explicit ZoneGuard(const char *tz) {
        if (const char *old = std::getenv("TZ"))
            old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    // A variable that was not set before is removed again, not left behind with some value.
    // Without the second tzset the C library could keep using the test's zone in later tests.
    ~ZoneGuard() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // No value means TZ was not set when the guard was made.
    std::optional<std::string> old_;
};

// Day 0 is Monday and day 6 is Sunday. For a bias of 180 the close is minute 1260 + 180 = 1440,
// which wraps to 00:00 on day 0. For -300 it is minute 960, so 16:00 and still day 6. The UTC day
// starts at local minute 0 + bias: 03:00 on Monday for 180, but 19:00 on Sunday for -300.
TEST(ResetClock, LocalTimesOfTheResetsInEveryZone) {
    struct Case {
        int bias;
        const char *daily, *utc_day;
        int utc_week_day;
        WeekPoint close;
    };
    const Case cases[] = {
        {180, "00:00", "03:00", 0, {0, "00:00"}},  // UTC+3: Monday midnight
        {-300, "16:00", "19:00", 6, {6, "16:00"}}, // UTC-5
        {0, "21:00", "00:00", 0, {6, "21:00"}},    {780, "10:00", "13:00", 0, {0, "10:00"}}, // UTC+13
        {-600, "11:00", "14:00", 6, {6, "11:00"}},                                           // UTC-10
        {330, "02:30", "05:30", 0, {0, "02:30"}},                                            // UTC+5:30
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bias);
        EXPECT_EQ(bias(c.bias), c.bias);
        EXPECT_EQ(daily_time(c.bias), c.daily);
        EXPECT_EQ(utc_day_time(c.bias), c.utc_day);
        EXPECT_EQ(utc_week_day(c.bias), c.utc_week_day);
        EXPECT_EQ(week_point(0, c.bias), c.close);
        EXPECT_EQ(weekly_day(c.bias), c.close.day);
        EXPECT_EQ(weekly_time(c.bias), c.close.time);
    }
    // The window around the close a guild kick is refused in.
    EXPECT_EQ(week_point(-60, 0), (WeekPoint{6, "20:00"}));
    // The first argument is an offset in minutes from the close, so 10 gives 21:10 and 180 reaches
    // the end of Sunday.
    EXPECT_EQ(week_point(10, 0), (WeekPoint{6, "21:10"}));
    EXPECT_EQ(week_point(180, 0), (WeekPoint{0, "00:00"})); // wraps into the next week
    // Minutes are brought into 0 to 1439 from either side: -1 becomes 1439, and three whole days
    // plus 61 minutes leave 61. A plain C++ remainder would keep the minus sign.
    EXPECT_EQ(clock(-1), "23:59");
    EXPECT_EQ(clock(1440 * 3 + 61), "01:01");
}

TEST(ResetClock, TextsAreTranslatedThenFilled) {
    EXPECT_EQ(weekly_text("Rewards arrive on %s at %s.", 180), "Rewards arrive on Monday at 00:00.");
    EXPECT_EQ(daily_text("Attacks reset every day at %s.", -300), "Attacks reset every day at 16:00.");
    // This translator puts brackets round each string it is handed, so the expected text shows
    // which pieces were translated and in what order. In the next check the pattern and the day
    // name carry brackets, while the time 21:00 does not.
    const Translate loud = [](std::string_view s) { return "<" + std::string(s) + ">"; };
    EXPECT_EQ(weekly_text("%s %s", 0, loud), "<<Sunday> 21:00>");
    EXPECT_EQ(day_name(-1, loud), "<Sunday>");
    EXPECT_EQ(day_name(7), "Monday");
    EXPECT_EQ(weekly_day_name(-300), "Sunday");
    // The span is a translated pattern of its own, filled and then placed in the outer one, hence
    // the nested brackets. The 90 seconds are cut down to 1 minute, not rounded.
    EXPECT_EQ(countdown_text("weekly", CLOSE - 90, loud), "<Week ends in <1m>>");
    const Translate german = [](std::string_view s) {
        return s == "Resets in %s" ? std::string("Neu in %s")
               : s == "%dm"        ? std::string("%d Min.")
                                   : std::string(s);
    };
    // CLOSE is also a daily reset, so the same instant serves both countdowns. The span's own
    // pattern "%dm" goes through the translator too, which gives "1 Min." here.
    EXPECT_EQ(countdown_text("daily", CLOSE - 90, german), "Neu in 1 Min.");
    EXPECT_EQ(countdown_text("weekly", CLOSE - 90), "Week ends in 1m");
    // A translation carrying a stray conversion is filled as text, never read as a format.
    EXPECT_EQ(daily_text("%s %n %d", 0), "21:00 %n %d");
}

// On the reset itself the countdown shows a full period, not zero; one second earlier it shows 1.
// Monday 00:00 is 6 days and 21 hours before the close, which is 518400 + 75600 = 594000 s. The
// instant -1 is a Wednesday, 23:59:59, and needs rounding towards the past to find the right day.
// The loop at the end samples one week in steps of 997 s.
TEST(ResetClock, CountdownsAtAndAroundTheBoundaries) {
    struct Case {
        const char *when;
        int64_t now;
        int64_t daily, weekly;
    };
    const Case cases[] = {
        {"Sunday 21:00:00 UTC", CLOSE, 86400, 604800},
        {"one second later", CLOSE + 1, 86399, 604799},
        {"Sunday 20:59:59 UTC", CLOSE - 1, 1, 1},
        {"Monday 00:00 UTC", MONDAY, 21 * HOUR, 594000},
        {"Saturday 21:00 UTC", CLOSE - DAY_S, 86400, DAY_S},
        {"Saturday 20:59:59 UTC", CLOSE - DAY_S - 1, 1, DAY_S + 1},
        {"one second before 1970", -1, 21 * HOUR + 1, 3 * DAY_S + 21 * HOUR + 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.when);
        EXPECT_EQ(seconds_to_daily(c.now), c.daily);
        EXPECT_EQ(seconds_to_weekly(c.now), c.weekly);
    }
    // Every second of a week counts down to the same close.
    for (int64_t t = CLOSE - WEEK_S + 1; t <= CLOSE; t += 997)
        ASSERT_EQ(t + seconds_to_weekly(t), CLOSE) << t;
}

// Smaller units are dropped without rounding: one second short of three days is "2d 23h". Below an
// hour a single unit remains, and a negative span reads as "0s".
TEST(ResetClock, SpanPicksTheTwoLargestUnits) {
    struct Case {
        int64_t seconds;
        const char *text;
    };
    for (const Case &c :
         {Case{DAY_S + HOUR + 61, "1d 1h"}, Case{DAY_S, "1d 0h"}, Case{3 * DAY_S - 1, "2d 23h"},
          Case{HOUR - 1, "59m"}, Case{HOUR, "1h 0m"}, Case{2 * HOUR + 125, "2h 2m"}, Case{60, "1m"},
          Case{59, "59s"}, Case{0, "0s"}, Case{-5, "0s"}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(span(c.seconds), c.text);
    }
}

// The date is read at UTC+3, where 21:00 UTC is midnight, so both keys can turn in the same
// second. The week's year may differ from the day's: 2021-01-01 is a Friday whose Thursday fell in
// 2020, giving 2020-W53, and 2018-12-31 is a Monday whose Thursday falls in 2019, giving 2019-W01.
TEST(SocialRules, DayAndWeekKeysTurnAtTwentyOneUtc) {
    struct Case {
        const char *when;
        int64_t unix;
        const char *day, *week;
    };
    const Case cases[] = {
        {"Sunday 20:59:59 UTC", CLOSE - 1, "2024-01-07", "2024-W01"},
        {"Sunday 21:00 UTC", CLOSE, "2024-01-08", "2024-W02"},
        {"Monday 00:00 UTC", MONDAY, "2024-01-01", "2024-W01"},
        // A week that belongs to the year of its Thursday.
        {"2021-01-01 00:00 at UTC+3", 1'609'459'200 - 3 * HOUR, "2021-01-01", "2020-W53"},
        {"2018-12-31 00:00 at UTC+3", 1'546'214'400 - 3 * HOUR, "2018-12-31", "2019-W01"},
        {"2024-02-29 12:00 UTC", 1'709'208'000, "2024-02-29", "2024-W09"},
        {"1969-12-31 23:59:59 at UTC+3", -3 * HOUR - 1, "1969-12-31", "1970-W01"},
        // A Sunday 21:00 UTC that also ends the UTC+3 year.
        {"2023-12-31 20:59:59 UTC", MONDAY - 3 * HOUR - 1, "2023-12-31", "2023-W52"},
        {"2023-12-31 21:00 UTC", MONDAY - 3 * HOUR, "2024-01-01", "2024-W01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.when);
        EXPECT_EQ(social_rules::istanbul_day(c.unix), c.day);
        EXPECT_EQ(social_rules::istanbul_week(c.unix), c.week);
    }
}

// The fraction starts at 0 on the close and stays below 1 until the next. The row before 1970 is a
// Wednesday, 23:59:59 at UTC+3: two full days and 86399 s, so 259199 / 604800.
TEST(SocialRules, WeekFractionRunsFromSundayTwentyOneUtc) {
    struct Case {
        const char *when;
        int64_t unix;
        double fraction;
    };
    const Case cases[] = {
        {"Sunday 21:00 UTC", CLOSE, 0.0},
        {"a second before the next close", CLOSE + WEEK_S - 1, double(WEEK_S - 1) / double(WEEK_S)},
        {"Monday 21:00 UTC", CLOSE + DAY_S, 1.0 / 7.0},
        {"half a week in", CLOSE + WEEK_S / 2, 0.5},
        {"the year's turn", MONDAY - 3 * HOUR, 0.0},
        {"before 1970 at UTC+3", -3 * HOUR - 1, double(2 * DAY_S + DAY_S - 1) / double(WEEK_S)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.when);
        EXPECT_DOUBLE_EQ(social_rules::week_fraction(c.unix), c.fraction);
    }
}

// What the tables above rest on, in one list: none of it may move with the process's time zone.
std::vector<std::string> zone_free_results() {
    std::vector<std::string> out;
    // The bias is passed in every call here, because daily_time without an argument follows the
    // device's zone and would differ between the runs.
    for (int b : {180, -300, 0, 780})
        out.push_back(daily_time(b) + utc_day_time(b) + std::to_string(utc_week_day(b)) + weekly_time(b) +
                      weekly_day_name(b));
    for (int64_t t : {CLOSE - 1, CLOSE, MONDAY, int64_t(-1), MONDAY - 3 * HOUR - 1, MONDAY - 3 * HOUR})
        out.push_back(std::to_string(seconds_to_daily(t)) + " " + std::to_string(seconds_to_weekly(t)) + " " +
                      social_rules::istanbul_day(t) + " " + social_rules::istanbul_week(t) + " " +
                      std::to_string(social_rules::week_fraction(t)) + " " + countdown_text("weekly", t));
    return out;
}

// The UTC block comes first because it fills the list that the other two are compared with. Each
// guard has its own scope, so one zone is undone before the next is set.
TEST(ResetClock, ResultsDoNotDependOnTheProcessTimeZone) {
    std::vector<std::string> utc;
    {
        ZoneGuard zone("UTC");
        EXPECT_EQ(device_bias(), 0);
        EXPECT_EQ(daily_time(), "21:00");
        utc = zone_free_results();
    }
    {
        ZoneGuard zone("EST5"); // a zone rule that needs no zone files
        // A POSIX zone rule counts hours west of Greenwich as positive, so "EST5" is five hours
        // behind UTC and the bias is -300.
        EXPECT_EQ(device_bias(), -300);
        EXPECT_EQ(bias(), -300);
        EXPECT_EQ(daily_time(), "16:00");
        EXPECT_EQ(bias(120), 120); // a given bias wins
        EXPECT_EQ(zone_free_results(), utc);
    }
    {
        ZoneGuard zone("Pacific/Auckland");
        // Without zone files the name can fall back to UTC and give 0, so the check of the bias is
        // then passed over. The comparison of the results runs either way.
        const int b = device_bias();
        // Where the zone files are installed, New Zealand is 12 or 13 hours ahead.
        if (b != 0)
            EXPECT_TRUE(b == 720 || b == 780) << b;
        EXPECT_EQ(zone_free_results(), utc);
    }
}

} // namespace
