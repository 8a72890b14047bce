/*
 * Checks the shape of the saved chronicle record; its absence is accepted.
 */
#include "progression/morvane_chronicle.h"

#include "base/validator_kit.h"

namespace morvane_chronicle {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace morvane_chronicle
