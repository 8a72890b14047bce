/*
 * Adds played seconds to a per-day record in the saved state and answers from it whether a gift
 * can be claimed. The tick starts a new day and empties its claims; the queries look at the stored
 * record and not at the clock.
 */
#include "economy/playtime_gifts.h"
#include "base/validator_kit.h"

#include <algorithm>
#include <cmath>

namespace playtime_gifts {

void tick(SavedState &state, double dt, double unix_now) {
    // Written as a negation so that a NaN step is turned away along with zero and negative ones.
    if (!(dt > 0.0))
        return;
    const double today = std::isfinite(unix_now) ? std::floor(unix_now / DAY_SECONDS) : 0.0;
    // Updated in place: this runs every step.
    Dict &gifts = json::rec_mut(state, KEY);
    const Value *day = gifts.if_contains("day");
    // A stored day that is no number differs from today too, so such a record starts over.
    if (!day || json::number_of(*day) != today) {
        gifts.clear();
        gifts["version"] = 1;
        gifts["day"] = json::saturate_int64(today);
        gifts["seconds"] = 0.0;
        gifts["claimed"] = List{};
    }
    // Capped at one day: 86,390 stored seconds plus a step of 20 give 86,400.
    gifts["seconds"] = std::min(DAY_SECONDS, json::num(gifts, "seconds", 0.0) + dt);
}

} // namespace playtime_gifts

namespace playtime_gifts {

std::vector<int64_t> milestones() {
    return {};
}

bool is_claimed(const Dict &state, int64_t minutes) {
    const Dict &gifts = json::rec(state, KEY);
    const Value *claimed = gifts.if_contains("claimed");
    if (!claimed || !claimed->is_array())
        return false;
    for (const Value &v : claimed->get_array())
        if (json::number_of(v) == double(minutes))
            return true;
    return false;
}

bool claimable(const Dict &state, int64_t minutes) {
    return json::num(json::rec(state, KEY), "seconds", 0.0) >= double(minutes) * 60.0 &&
           !is_claimed(state, minutes);
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace playtime_gifts
