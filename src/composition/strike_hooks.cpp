// What the fight asks the features while blows land (see combat/strike_hooks.h): the lists flattened
// from the feature list by their order keys, and the one answer each feature record gives to a single
// question.

#include "combat/strike_hooks.h"
#include "composition/feature_list.h"

namespace {

namespace strike_flat = feature_list::strikes;

constexpr StrikeHooks HOOKS{
    .hit_factors = strike_flat::HIT_FACTORS.hooks,
    .late_hit_factors = strike_flat::LATE_HIT_FACTORS.hooks,
    .hit_openings = strike_flat::HIT_OPENINGS.hooks,
    .hit_raises = strike_flat::HIT_RAISES.hooks,
    .hits_landed = strike_flat::HITS_LANDED.hooks,
    .take_spirit_plan = strike_flat::TAKE_SPIRIT_PLAN.answer,
    .guard_factors = strike_flat::GUARD_FACTORS.hooks,
    .strike_backs = strike_flat::STRIKE_BACKS.hooks,
    .tallies = strike_flat::TALLIES.hooks,
    .collection_weapon = strike_flat::COLLECTION_WEAPON.answer,
    .swing_contacts = strike_flat::SWING_CONTACTS.hooks,
    .swings_landed = strike_flat::SWINGS_LANDED.hooks,
    .move_bonuses = strike_flat::MOVE_BONUSES.hooks,
    .enemy_steps = strike_flat::ENEMY_STEPS.hooks,
    .enemy_clocks = strike_flat::ENEMY_CLOCKS.hooks,
    .spawn_steps = strike_flat::SPAWN_STEPS.hooks,
    .strike_count = strike_flat::STRIKE_COUNT.answer,
    .skill_tunings = strike_flat::SKILL_TUNINGS.hooks,
    .cast_steps = strike_flat::CAST_STEPS.hooks,
    .multi_hit_steps = strike_flat::MULTI_HIT_STEPS.hooks,
    .brand = strike_flat::BRAND.answer,
};

} // namespace

const StrikeHooks &shipped_strike_hooks() {
    return HOOKS;
}
