#pragma once
// Advert blessings: multipliers of gold, experience and Soul Splinters that run for a while after an
// advert.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace ad_items {
// The four blessings, in the order screens list them, and what each multiplies by.
struct Item {
    std::string_view id;
    double mult;
};
inline constexpr std::array<Item, 4> ITEMS = {{{"gold", 3}, {"xp", 3}, {"cube", 3}, {"equip", 2}}};

// True while the end time stored for blessing `id` lies after `now` (Unix seconds).
bool active(const Dict &state, std::string_view id, double now);
// Whole seconds blessing `id` still runs after `now`; 0 when it does not run.
int64_t remaining(const Dict &state, std::string_view id, double now);
// 3.0 for "gold", "xp" and "cube" while active, else 1.0.
double multiplier(const Dict &state, std::string_view id, double now);
// The share of a blessing over time away: 1 + (multiplier - 1) × 0.5 × covered / seconds, covered
// being the part of the `seconds` after `start` during which it still ran. 1.0 for no seconds (the
// cap already pending) or an unknown id.
double offline_factor(const Dict &state, std::string_view id, double start, double seconds);
// Counts one watched advert for the advert bonus tracks. The tracks arrive with the advert rules;
// until then nothing is counted.
void count_watch(Dict &state);

inline constexpr std::string_view KEY = "ad_items";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};
} // namespace ad_items
