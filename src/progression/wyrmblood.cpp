#include "progression/wyrmblood.h"

#include "base/validator_kit.h"

namespace wyrmblood {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace wyrmblood
