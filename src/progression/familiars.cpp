#include "progression/familiars.h"
#include "save/validator_kit.h"

void familiars::apply_to_stats(Dict & /*stats*/, const Dict & /*state*/) {}

namespace familiars {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace familiars
