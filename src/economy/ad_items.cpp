/*
 * Reads timed multipliers out of the "ad_items" record, whose "until" map holds one end time per
 * id. Each query looks the end up afresh and compares it with a time the caller passes in, so this
 * code reads no clock and writes nothing to the state.
 */
#include "economy/ad_items.h"
#include "base/validator_kit.h"

#include <algorithm>
#include <cmath>

bool ad_items::active(const Dict &state, std::string_view id, double now) {
    const Dict &until = json::rec(json::rec(state, "ad_items"), "until");
    const Value *end = until.if_contains(id);
    const auto t = end ? json::number_of(*end) : std::nullopt;
    // An end equal to `now` has already run out, and a NaN end compares false, so both read as
    // inactive.
    return t && *t > now;
}

int64_t ad_items::remaining(const Dict &state, std::string_view id, double now) {
    const Value *end = json::rec(json::rec(state, "ad_items"), "until").if_contains(id);
    const auto t = end ? json::number_of(*end) : std::nullopt;
    // The infinite end is not refused here: it passes and is capped at 1e12 below, which keeps the
    // cast to an integer in range.
    if (!t || std::isnan(*t) || !std::isfinite(now) || !(*t > now))
        return 0;
    // A stored end far in the future still reads as a bounded whole number.
    return int64_t(std::ceil(std::min(*t - now, 1e12)));
}

double ad_items::multiplier(const Dict &state, std::string_view id, double now) {
    if (id != "gold" && id != "xp" && id != "cube")
        return 1.0;
    return active(state, id, now) ? 3.0 : 1.0;
}

double ad_items::offline_factor(const Dict &state, std::string_view id, double start, double seconds) {
    if (id != "gold" && id != "xp" && id != "cube")
        return 1.0;
    if (!(seconds > 0.0) || !std::isfinite(seconds) || !std::isfinite(start))
        return 1.0;
    const Value *end = json::rec(json::rec(state, "ad_items"), "until").if_contains(id);
    const auto t = end ? json::number_of(*end) : std::nullopt;
    if (!t || !std::isfinite(*t))
        return 1.0;
    const double covered = std::clamp(*t - start, 0.0, seconds);
    // Full cover gives 2.0, half the extra of a live ×3. An end 1800 s after `start` with 3600 s
    // away covers half: 1 + 2 × 0.5 × 1800 / 3600 = 1.5.
    return 1.0 + (3.0 - 1.0) * 0.5 * covered / seconds;
}

void ad_items::count_watch(Dict & /*state*/) {}

namespace ad_items {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace ad_items
