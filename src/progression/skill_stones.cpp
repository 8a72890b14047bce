#include "progression/skill_stones.h"

#include "base/validator_kit.h"

namespace skill_stones {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace skill_stones
