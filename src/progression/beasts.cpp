#include "progression/beasts.h"
#include "save/validator_kit.h"

void beasts::apply_to_stats(Dict & /*stats*/, const Dict & /*state*/, int64_t /*stage*/) {}
void beasts::apply_buff(Dict & /*stats*/, const Dict & /*combat*/) {}

std::vector<int64_t> beasts::mounts(const Dict & /*state*/) {
    return {};
}

namespace beasts {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace beasts
