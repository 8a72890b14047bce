#include "progression/oath_inscriptions.h"

#include "save/validator_kit.h"

namespace oath_inscriptions {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace oath_inscriptions
