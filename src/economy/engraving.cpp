/*
 * Writes an empty "engraving" record into the stats, replacing any earlier one, and checks the
 * saved sub-state.
 */
#include "economy/engraving.h"
#include "base/validator_kit.h"

void engraving::apply(Dict &stats, const Dict & /*state*/) {
    stats["engraving"] = Dict{};
}

namespace engraving {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace engraving
