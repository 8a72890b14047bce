#pragma once
// Playtime gifts: seconds played today, counted by the tick.

#include "base/json.h"
#include "base/save_check.h"

#include <string_view>

namespace playtime_gifts {
inline constexpr std::string_view KEY = "playtime_gifts";
inline constexpr double DAY_SECONDS = 86400.0;
// Counts `dt` seconds for the day of `unix_now`; a new day starts from 0 with nothing claimed.
void tick(Dict &state, double dt, double unix_now);

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
} // namespace playtime_gifts
