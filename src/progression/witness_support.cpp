#include "progression/witness_support.h"
#include "base/validator_kit.h"

#include "game/game_state.h"

#include <algorithm>

namespace witness_support {

void opening(GameState &game, Enemy &enemy) {
    if (enemy.witness_opening_applied.value_or(false) || enemy.boss || enemy.terminal ||
        enemy.is_field_chest())
        return;
    enemy.witness_opening_applied = true;
    const double cut = std::clamp(game._fight_stats().witness_opening_cut, 0.0, 0.5);
    if (!(cut > 0.0))
        return;
    enemy.hp *= 1.0 - cut;
    enemy.max_hp *= 1.0 - cut;
}

double damage_multiplier(const HeroStats &stats, std::string_view element, std::string_view skill_id) {
    double factor = 1.0;
    for (const auto &[name, member] : ELEMENT_FRACTIONS)
        if (name == element)
            factor = (1.0 + stats.witness_affinity.*member) * (1.0 + stats.orb_amplify.*member);
    if (!skill_id.empty())
        factor *= 1.0 + stats.witness_skill_damage;
    return factor;
}

} // namespace witness_support

Dict witness_support::fingerprint(const Dict & /*state*/) {
    return {};
}

namespace witness_support {

bool valid(const Dict &state, SaveCheck &check) {
    return validator_kit::record_or_absent(state, KEY, check);
}

} // namespace witness_support
