#include "economy/ad_bonus.h"

#include "base/validator_kit.h"

namespace ad_bonus {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace ad_bonus
