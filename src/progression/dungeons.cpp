#include "progression/dungeons.h"

#include "save/validator_kit.h"

namespace dungeons {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace dungeons
