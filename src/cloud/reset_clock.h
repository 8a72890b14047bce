#pragma once
// When the online day and week reset, told in the player's local time. Arena, world boss, guild,
// league and chat quota days end at 21:00 UTC (midnight at UTC+3) and their weeks on Sunday at
// 21:00 UTC (Monday 00:00 at UTC+3); the day and week keys the server stores count in the same
// UTC+3 calendar. Screens show the clock texts and countdowns; the online rules use the date keys.
//
// Stateless. A function taking a bias `b` (minutes east of UTC) uses it unless it is `NO_BIAS`, and
// the device's time zone then; a caller that wants another zone everywhere passes its own bias.
// The countdowns and date keys read no time zone at all, so they come out the same under any `TZ`.
// Texts go through `tr` (the translation table; none: as written) before they are filled.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace reset_clock {

// Minute of the UTC day at which the online day resets.
inline constexpr int DAILY_UTC_MIN = 21 * 60;
// Minute of the UTC week, from Monday 00:00 UTC, at which the week closes: Sunday 21:00 UTC.
inline constexpr int WEEK_CLOSE_UTC_MIN = 6 * 1440 + 21 * 60;
// Seconds added to Unix time to count in UTC+3.
inline constexpr int64_t IST_OFFSET_S = 3 * 3600;
inline constexpr int64_t DAY_S = 86400;
inline constexpr int64_t WEEK_S = 7 * DAY_S;
inline constexpr std::array<const char *, 7> WEEKDAYS = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                         "Friday", "Saturday", "Sunday"};
// Use the device's time zone.
inline constexpr int NO_BIAS = -100000;

using Translate = std::function<std::string(std::string_view)>;

// The device's offset from UTC in minutes now (local = UTC + bias); 0 without a zone record.
int device_bias();
// `b`, or the device's bias when `b` is `NO_BIAS`.
int bias(int b = NO_BIAS);

// Local clock texts: "%02d:%02d" of a minute of the day (taken modulo 1440).
std::string clock(int64_t minute_of_day);
// The daily reset, and 00:00 UTC, in local time.
std::string daily_time(int b = NO_BIAS);
std::string utc_day_time(int b = NO_BIAS);
// The local weekday (0 = Monday) of Monday 00:00 UTC.
int utc_week_day(int b = NO_BIAS);

// The weekly close moved by `offset_min` minutes, in local time.
struct WeekPoint {
    int day = 0; // 0 = Monday
    std::string time;
    bool operator==(const WeekPoint &) const = default;
};
WeekPoint week_point(int64_t offset_min = 0, int b = NO_BIAS);
int weekly_day(int b = NO_BIAS);
std::string weekly_time(int b = NO_BIAS);
// The translated weekday of `day` modulo 7.
std::string day_name(int64_t day, const Translate &tr = {});
std::string weekly_day_name(int b = NO_BIAS, const Translate &tr = {});

// Seconds to the next daily reset, 1 to 86400 (86400 exactly at the reset), and to the next weekly
// close, 1 to 604800.
int64_t seconds_to_daily(int64_t now_s);
int64_t seconds_to_weekly(int64_t now_s);
// A short duration: "%dd %dh", "%dh %dm", "%dm" or "%ds"; a negative count is 0s.
std::string span(int64_t seconds, const Translate &tr = {});

// Screen texts: the translated `key` with its "%s" slots filled with the daily time, or the weekly
// day name and time; the countdowns "Week ends in %s" (kind "weekly") and "Resets in %s" (any other).
std::string daily_text(std::string_view key, int b = NO_BIAS, const Translate &tr = {});
std::string weekly_text(std::string_view key, int b = NO_BIAS, const Translate &tr = {});
std::string countdown_text(std::string_view kind, int64_t now_s, const Translate &tr = {});

// The calendar of a zone `offset_s` east of UTC, computed without the C library's zone rules.
struct CivilDate {
    int64_t year = 1970;
    int month = 1; // 1 to 12
    int day = 1;   // 1 to 31
    bool operator==(const CivilDate &) const = default;
};
CivilDate civil_date(int64_t unix_s, int64_t offset_s);
// The ISO 8601 week of that date: the year of its week's Thursday and the week number, 1 to 53.
struct IsoWeek {
    int64_t year = 1970;
    int week = 1;
    bool operator==(const IsoWeek &) const = default;
};
IsoWeek iso_week(int64_t unix_s, int64_t offset_s);

} // namespace reset_clock
