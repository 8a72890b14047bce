#include "progression/skill_progression.h"

#include "base/validator_kit.h"

namespace skill_progression {

Dict earn_chest(GameState & /*game*/) {
    return {};
}

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace skill_progression
