#include "progression/companion_options.h"

#include "save/validator_kit.h"

namespace companion_options {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace companion_options
