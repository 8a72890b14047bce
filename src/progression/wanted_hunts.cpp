#include "progression/wanted_hunts.h"

#include "base/validator_kit.h"

namespace wanted_hunts {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

// No hunt regions are authored yet, so every index is out of range.
Dict region(const GameState & /*game*/, int64_t /*index*/) {
    return {};
}

} // namespace wanted_hunts
