#include "progression/witness_support.h"
#include "save/validator_kit.h"

Dict witness_support::fingerprint(const Dict & /*state*/) {
    return {};
}

namespace witness_support {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace witness_support
