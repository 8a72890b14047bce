#include "progression/skill_brands.h"

namespace skill_brands {

// No brand can be set on a skill yet: nothing bleeds and nothing strikes back.
void tick_enemy(GameState & /*game*/, Enemy & /*enemy*/, double /*dt*/) {}
void reflect(GameState & /*game*/, Enemy & /*source*/, double /*taken*/) {}

bool valid(const Dict &state, SaveCheck &check) {
    const Value *v = state.if_contains(KEY);
    if (v && !v->is_object())
        return save::_reject(check, KEY);
    return true;
}

} // namespace skill_brands
