#include "economy/ad_gold.h"

#include "base/validator_kit.h"

namespace ad_gold {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace ad_gold
