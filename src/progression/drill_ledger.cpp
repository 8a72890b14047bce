#include "progression/drill_ledger.h"

#include "base/validator_kit.h"

#include <algorithm>
#include <cmath>

namespace drill_ledger {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

// No ledger rules are authored yet: no goal, and damage earns no points.
Dict doc(const GameState & /*game*/) {
    return {};
}

int64_t sp_of(const GameState &game, double damage) {
    const double per = json::num(doc(game), "sp_per_damage", 0.0);
    const double points = std::isfinite(damage) && damage > 0 ? std::floor(damage * per) : 0.0;
    return int64_t(std::clamp(points, 0.0, 1e12));
}

} // namespace drill_ledger
