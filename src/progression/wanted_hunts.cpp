#include "progression/wanted_hunts.h"

#include "base/validator_kit.h"

namespace wanted_hunts {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace wanted_hunts
