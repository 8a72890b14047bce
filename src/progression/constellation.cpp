#include "progression/constellation.h"

#include "save/validator_kit.h"

namespace constellation {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace constellation
