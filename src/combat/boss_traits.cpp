#include "combat/boss_traits.h"

namespace boss_traits {
// No boss carries a trait yet: every hit lands in full and nothing regrows.
double incoming_factor(GameState & /*game*/, Enemy & /*enemy*/, std::string_view /*skill_action_uid*/) {
    return 1.0;
}
void after_damage(GameState & /*game*/, Enemy & /*enemy*/) {}
} // namespace boss_traits
