#pragma once
// Playtime gifts: seconds played today, counted by the tick.

#include "base/json.h"
#include "base/save_check.h"
#include "combat/fight_payouts.h"
#include "game/features.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace playtime_gifts {
inline constexpr std::string_view KEY = "playtime_gifts";
inline constexpr double DAY_SECONDS = 86400.0;
// Counts `dt` seconds for the day of `unix_now`; a new day starts from 0 with nothing claimed.
void tick(SavedState &state, double dt, double unix_now);

// The gift milestones in minutes played today (none until the gift table arrives); whether the
// gift of milestone `minutes` can be claimed now (played that long, not yet claimed) and whether it
// was claimed today.
std::vector<int64_t> milestones();
bool claimable(const Dict &state, int64_t minutes);
bool is_claimed(const Dict &state, int64_t minutes);

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};

// What the fight asks of it (src/combat/fight_payouts.h): its clock, every tick.
inline constexpr ClockStep CLOCK_STEP{tick};
} // namespace playtime_gifts
