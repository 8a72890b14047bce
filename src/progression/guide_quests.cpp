#include "progression/guide_quests.h"

#include "base/validator_kit.h"

namespace guide_quests {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace guide_quests
