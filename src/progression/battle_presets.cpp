#include "progression/battle_presets.h"

#include "base/validator_kit.h"

namespace battle_presets {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace battle_presets
