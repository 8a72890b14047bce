#include "economy/playtime_gifts.h"

#include "save/validator_kit.h"

namespace playtime_gifts {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace playtime_gifts
