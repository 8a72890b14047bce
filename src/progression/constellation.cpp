#include "progression/constellation.h"
#include "base/validator_kit.h"

void constellation::apply_to_stats(Dict & /*stats*/, const Dict & /*state*/) {}
void constellation::apply_amplify(Dict & /*stats*/, const Dict & /*state*/) {}

namespace constellation {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace constellation
