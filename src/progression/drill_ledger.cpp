#include "progression/drill_ledger.h"

#include "base/validator_kit.h"

namespace drill_ledger {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace drill_ledger
