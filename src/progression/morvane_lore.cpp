#include "progression/morvane_lore.h"
#include "base/validator_kit.h"

// No lore chain pays before the lore trials exist.
Dict morvane_lore::bonuses(const Dict & /*state*/) {
    Dict d;
    d["attack"] = 0.0;
    d["health"] = 0.0;
    d["recovery"] = 0.0;
    return d;
}

namespace morvane_lore {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace morvane_lore
