#include "progression/umbral_orb.h"
#include "base/validator_kit.h"
#include "combat/enemy.h"

double umbral_orb::target_factor(const HeroStats &stats, const Enemy &enemy) {
    return 1.0 + (enemy.boss || enemy.terminal ? stats.orb_boss_damage : stats.orb_normal_damage);
}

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
