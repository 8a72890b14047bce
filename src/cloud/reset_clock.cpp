/*
 * Turns the fixed UTC reset instants into local clock texts, countdowns and calendar keys by pure
 * integer arithmetic. Clock texts take a minute of the UTC day or week, add the bias and wrap the
 * sum. Countdowns and date keys shift Unix time by a given offset and floor it to whole days. The
 * device's zone is read in one place, `device_bias`, and reaches the rest through `bias`.
 */
#include "cloud/reset_clock.h"

#include "base/format.h"

#include <ctime>

namespace reset_clock {

namespace {

constexpr int64_t MINUTES_A_DAY = 1440;
constexpr int64_t MINUTES_A_WEEK = 7 * MINUTES_A_DAY;

// Never negative, whatever the sign of `a`.
int64_t reset_mod(int64_t a, int64_t m) {
    // The C++ remainder takes the sign of `a`: -30 % 1440 is -30, which becomes 1410, or 23:30 of
    // the day before.
    const int64_t r = a % m;
    return r < 0 ? r + m : r;
}

// Division rounding toward minus infinity, so dates before 1970 fall on the right day.
int64_t reset_floor_div(int64_t a, int64_t m) {
    // Plain division would put second -1 on day 0; here -1 / 86400 gives -1.
    const int64_t q = a / m;
    return (a % m != 0 && (a < 0) != (m < 0)) ? q - 1 : q;
}

std::string reset_tr(const Translate &tr, std::string_view text) {
    return tr ? tr(text) : std::string(text);
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (eras of 400 years).
int64_t days_from_civil(int64_t y, int m, int d) {
    // The year is counted from March, so January and February join the year before and a leap day
    // falls at its end.
    y -= m <= 2;
    const int64_t era = reset_floor_div(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverse of `days_from_civil`; the two must keep the same day shift and March-based year.
CivilDate civil_from_days(int64_t z) {
    z += 719468;
    const int64_t era = reset_floor_div(z, 146097);
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing. On the last day of an era, 146096, the final term
    // gives 145999 / 365 = 399; without it the year would come out as 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    CivilDate out;
    out.day = int(doy - (153 * mp + 2) / 5 + 1);
    out.month = int(mp < 10 ? mp + 3 : mp - 9);
    out.year = yoe + era * 400 + (out.month <= 2);
    return out;
}

// Beyond any date a clock can give, and far enough from the int64 edges that a shift cannot overflow.
int64_t reset_clamp(int64_t unix_s) {
    constexpr int64_t LIMIT = int64_t(1) << 62;
    return unix_s > LIMIT ? LIMIT : (unix_s < -LIMIT ? -LIMIT : unix_s);
}

// Monday = 0; Unix day 0 was a Thursday.
int64_t weekday_of_day(int64_t days) {
    return reset_mod(days + 3, 7);
}

} // namespace

int device_bias() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return 0;
    return int(local.tm_gmtoff / 60);
}

int bias(int b) {
    return b == NO_BIAS ? device_bias() : b;
}

std::string clock(int64_t minute_of_day) {
    const int64_t m = reset_mod(minute_of_day, MINUTES_A_DAY);
    return fill("%02d:%02d", {m / 60, m % 60});
}

std::string daily_time(int b) {
    return clock(DAILY_UTC_MIN + int64_t(bias(b)));
}

std::string utc_day_time(int b) {
    return clock(bias(b));
}

int utc_week_day(int b) {
    // A bias of -300 wraps to minute 9780 of the week, which is day 6, Sunday.
    return int(reset_mod(bias(b), MINUTES_A_WEEK) / MINUTES_A_DAY);
}

WeekPoint week_point(int64_t offset_min, int b) {
    // The sum wraps over the whole week before it is split. The close is minute 9900, so a bias of
    // 180 gives 10080, wrapped to 0: Monday 00:00.
    const int64_t m = reset_mod(WEEK_CLOSE_UTC_MIN + reset_clamp(offset_min) + bias(b), MINUTES_A_WEEK);
    return WeekPoint{int(m / MINUTES_A_DAY), clock(m % MINUTES_A_DAY)};
}

int weekly_day(int b) {
    return week_point(0, b).day;
}

std::string weekly_time(int b) {
    return week_point(0, b).time;
}

std::string day_name(int64_t day, const Translate &tr) {
    return reset_tr(tr, WEEKDAYS[size_t(reset_mod(day, 7))]);
}

std::string weekly_day_name(int b, const Translate &tr) {
    return day_name(weekly_day(b), tr);
}

int64_t seconds_to_daily(int64_t now_s) {
    return DAY_S - reset_mod(reset_clamp(now_s) + IST_OFFSET_S, DAY_S);
}

int64_t seconds_to_weekly(int64_t now_s) {
    const int64_t t = reset_clamp(now_s) + IST_OFFSET_S;
    // Subtracts the time since Monday 00:00 from a week. At Unix time 0 that is 3 days and 10800
    // s, leaving 334800 s, or 93 hours.
    return WEEK_S - (weekday_of_day(reset_floor_div(t, DAY_S)) * DAY_S + reset_mod(t, DAY_S));
}

std::string span(int64_t seconds, const Translate &tr) {
    const int64_t s = seconds < 0 ? 0 : seconds;
    if (s >= DAY_S)
        return fill(reset_tr(tr, "%dd %dh"), {s / DAY_S, (s % DAY_S) / 3600});
    if (s >= 3600)
        return fill(reset_tr(tr, "%dh %dm"), {s / 3600, (s % 3600) / 60});
    if (s >= 60)
        return fill(reset_tr(tr, "%dm"), {s / 60});
    return fill(reset_tr(tr, "%ds"), {s});
}

std::string daily_text(std::string_view key, int b, const Translate &tr) {
    return fill(reset_tr(tr, key), {daily_time(b)});
}

std::string weekly_text(std::string_view key, int b, const Translate &tr) {
    // One call supplies both day and time, so they come from the same reading of the device's
    // zone.
    const WeekPoint p = week_point(0, b);
    return fill(reset_tr(tr, key), {day_name(p.day, tr), p.time});
}

std::string countdown_text(std::string_view kind, int64_t now_s, const Translate &tr) {
    if (kind == "weekly")
        return fill(reset_tr(tr, "Week ends in %s"), {span(seconds_to_weekly(now_s), tr)});
    return fill(reset_tr(tr, "Resets in %s"), {span(seconds_to_daily(now_s), tr)});
}

CivilDate civil_date(int64_t unix_s, int64_t offset_s) {
    return civil_from_days(reset_floor_div(reset_clamp(unix_s) + reset_clamp(offset_s), DAY_S));
}

IsoWeek iso_week(int64_t unix_s, int64_t offset_s) {
    const int64_t days = reset_floor_div(reset_clamp(unix_s) + reset_clamp(offset_s), DAY_S);
    // The week belongs to the year of its Thursday.
    const int64_t thursday = days - weekday_of_day(days) + 3;
    const int64_t year = civil_from_days(thursday).year;
    // Friday 2021-01-01 has its Thursday on 2020-12-31, day 365 counted from 0: 365 / 7 + 1 is
    // week 53 of 2020.
    return IsoWeek{year, int((thursday - days_from_civil(year, 1, 1)) / 7 + 1)};
}

} // namespace reset_clock
