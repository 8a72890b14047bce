/*
 * Reads the percent a legacy run left on a relic and supplies a neutral relic factor, writing
 * nothing.
 */
#include "progression/heros_legacy.h"

#include "base/validator_kit.h"

#include <algorithm>
#include <cmath>

namespace heros_legacy {

double relic_atk_hp_factor(const Dict & /*state*/) {
    return 1.0;
}

double relic_result_percent(const Dict &state, std::string_view relic_id) {
    const double p = json::num(json::rec(json::rec(state, KEY), "results"), relic_id);
    // clamp would let a NaN through; an infinity reads as 0, not 1000.
    return std::isfinite(p) ? std::clamp(p, 0.0, 1000.0) : 0.0;
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace heros_legacy
