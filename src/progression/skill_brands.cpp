#include "progression/skill_brands.h"

namespace skill_brands {

// No brand can be set on a skill yet: nothing bleeds and nothing strikes back.
void tick_enemy(GameState & /*game*/, Enemy & /*enemy*/, double /*dt*/) {}
void reflect(GameState & /*game*/, Enemy & /*source*/, double /*taken*/) {}

Dict active(const GameState & /*game*/, std::string_view /*id*/) {
    return {};
}

void on_strike(GameState & /*game*/, const Dict & /*brand*/, Enemy & /*enemy*/, double /*dealt*/) {}

void on_cast(GameState & /*game*/, std::string_view /*id*/, const Dict & /*brand*/,
             const std::vector<std::string> & /*targets*/) {}

bool valid(const Dict &state, SaveCheck &check) {
    const Value *v = state.if_contains(KEY);
    if (v && !v->is_object())
        return save::_reject(check, KEY);
    return true;
}

} // namespace skill_brands
