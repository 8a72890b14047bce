#include "progression/wyrmblood.h"

#include "base/validator_kit.h"

namespace wyrmblood {

Dict totals(const Dict & /*state*/) {
    return {};
}

double awakening_factor(const Dict & /*state*/, std::string_view /*stat*/) {
    return 1.0;
}

void credit_ash(GameState & /*game*/, double /*amount*/, int64_t /*depth*/) {}

void credit_cinder(GameState & /*game*/, double /*amount*/) {}

double cinder_reward(const ContentDB * /*db*/, int64_t /*depth*/) {
    return 0.0;
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace wyrmblood
