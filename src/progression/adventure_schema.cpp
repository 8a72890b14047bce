/*
 * Accepts any record as the saved adventure, whatever its fields, and takes the empty one from
 * dungeon_keys.
 */
#include "progression/adventure_schema.h"

#include "base/validator_kit.h"
#include "economy/dungeon_keys.h"

namespace adventure_schema {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

Dict empty() {
    return dungeon_keys::empty_adventure();
}

} // namespace adventure_schema
