#pragma once
// Rules shared by the online social features. So far the name check a local profile passes
// before it is saved, and the day and week keys the server stores.

#include <cstdint>
#include <string>
#include <string_view>

namespace social_rules {
// Diamonds a change of the hero's body costs.
inline constexpr int64_t GENDER_CHANGE_COST = 5000;
// Whether a player name is offensive. No word list ships yet, so no name is.
bool name_has_profanity(std::string_view name);

// The UTC+3 calendar the online days and weeks are counted in.
inline constexpr int64_t IST_OFFSET_S = 3 * 3600;
// The UTC+3 date of whole Unix seconds as "2026-03-01": it turns at 21:00 UTC.
std::string istanbul_day(int64_t unix);
// The ISO week of that date as "2026-W09": it turns on Sunday at 21:00 UTC.
std::string istanbul_week(int64_t unix);
} // namespace social_rules
