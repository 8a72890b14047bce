#include "progression/umbral_orb.h"
#include "base/validator_kit.h"

void umbral_orb::apply_to_stats(HeroStats & /*stats*/, const Dict & /*state*/) {}

// The orb takes no fragments until its rules arrive.
int64_t umbral_orb::grant_talisman_fragments(Dict & /*state*/, int64_t /*steps*/) {
    return 0;
}

namespace umbral_orb {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace umbral_orb
