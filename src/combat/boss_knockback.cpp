#include "combat/boss_knockback.h"

namespace boss_knockback {
// No boss throws the hero yet.
bool tick(GameState & /*game*/, double /*dt*/) {
    return false;
}
bool follow(GameState & /*game*/) {
    return false;
}
} // namespace boss_knockback

// No boss pushes the hero before the knockback rules arrive.
Dict boss_knockback::view_state(const CombatState & /*combat*/) {
    return {};
}
