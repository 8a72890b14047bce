#include "progression/skill_mastery.h"
#include "base/validator_kit.h"

void skill_mastery::apply_stats(HeroStats & /*stats*/, const Dict & /*state*/) {}

namespace skill_mastery {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace skill_mastery
