#include "progression/heros_legacy.h"

#include "base/validator_kit.h"

namespace heros_legacy {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace heros_legacy
