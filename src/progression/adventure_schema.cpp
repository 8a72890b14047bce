#include "progression/adventure_schema.h"

#include "base/validator_kit.h"

namespace adventure_schema {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace adventure_schema
