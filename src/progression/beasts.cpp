#include "progression/beasts.h"
#include "base/validator_kit.h"

namespace beasts {
// No beast can be owned yet: no step, no trigger, no speed.
void tick(GameState & /*game*/, double /*dt*/) {}
void on_trigger(GameState & /*game*/, std::string_view /*kind*/) {}
double move_speed_bonus(const Dict & /*state*/, const CombatState & /*combat*/) {
    return 0.0;
}
} // namespace beasts

void beasts::apply_to_stats(HeroStats & /*stats*/, const Dict & /*state*/, int64_t /*stage*/) {}
void beasts::apply_buff(HeroStats & /*stats*/, const CombatState & /*combat*/) {}

std::vector<int64_t> beasts::mounts(const Dict & /*state*/) {
    return {};
}

namespace beasts {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace beasts
