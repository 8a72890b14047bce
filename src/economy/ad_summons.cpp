#include "economy/ad_summons.h"

#include "base/validator_kit.h"

namespace ad_summons {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace ad_summons
