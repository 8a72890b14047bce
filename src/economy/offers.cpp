#include "economy/offers.h"

#include "save/validator_kit.h"

namespace offers {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace offers
