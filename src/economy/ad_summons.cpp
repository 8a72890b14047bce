#include "economy/ad_summons.h"

#include "base/validator_kit.h"

namespace ad_summons {

double gear_wait(const Dict & /*state*/, std::string_view /*category*/) {
    return 0.0;
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace ad_summons
