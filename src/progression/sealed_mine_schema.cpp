/*
 * Accepts a save whose sub-state is absent or a record.
 */
#include "progression/sealed_mine_schema.h"

#include "base/validator_kit.h"

namespace sealed_mine_schema {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace sealed_mine_schema
