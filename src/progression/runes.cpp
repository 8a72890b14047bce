#include "progression/runes.h"

#include "save/validator_kit.h"

namespace runes {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace runes
