// What the fight asks the features while blows land, in the order each step runs (see
// combat/strike_hooks.h). A feature declares its records in its own header; adding one touches its
// files and a line here.

#include "combat/strike_hooks.h"

#include "beasts/beasts.h"
#include "companions/companions_v2.h"
#include "companions/witness_support.h"
#include "equipment/equipment_collection.h"
#include "presets/skill_stones.h"
#include "quests/guide_quests.h"
#include "relics/umbral_orb.h"
#include "skills/skill_brands.h"
#include "skills/skill_mastery.h"
#include "skills/skill_mods.h"
#include "spirits/bound_lanterns.h"
#include "trials/dungeons.h"

namespace {

// A hit on an enemy: the factors before the stage's opening factor, then those after it.
constexpr HitFactor HIT_FACTORS[] = {witness_support::HIT_FACTOR, companions_v2::HIT_FACTOR};
constexpr HitFactor LATE_HIT_FACTORS[] = {umbral_orb::HIT_FACTOR};
constexpr HitOpening HIT_OPENINGS[] = {bound_lanterns::HIT_OPENING};
constexpr HitRaise HIT_RAISES[] = {bound_lanterns::HIT_RAISE};
constexpr HitLanded HITS_LANDED[] = {dungeons::HIT_LANDED};

// A hit on the hero.
constexpr GuardFactor GUARD_FACTORS[] = {companions_v2::GUARD_FACTOR};
constexpr StrikeBack STRIKE_BACKS[] = {skill_brands::STRIKE_BACK};

constexpr FightTally TALLIES[] = {beasts::FIGHT_TALLY};

// The hero's swing and walk.
constexpr SwingContact SWING_CONTACTS[] = {bound_lanterns::SWING_CONTACT};
constexpr SwingLanded SWINGS_LANDED[] = {bound_lanterns::SWING_LANDED};
constexpr MoveBonus MOVE_BONUSES[] = {beasts::MOVE_BONUS};

// The enemies.
constexpr EnemyStep ENEMY_STEPS[] = {skill_brands::ENEMY_STEP};
constexpr EnemyClock ENEMY_CLOCKS[] = {bound_lanterns::ENEMY_CLOCK};
constexpr EnemyTouch SPAWN_STEPS[] = {witness_support::SPAWN_STEP};

// Catalogue skills: the refinements tune a number before the stones do.
constexpr SkillTuning SKILL_TUNINGS[] = {skill_mastery::SKILL_TUNING, skill_mods::SKILL_TUNING,
                                         skill_stones::SKILL_TUNING};
constexpr CastStep CAST_STEPS[] = {guide_quests::CAST_STEP};
constexpr EnemyTouch MULTI_HIT_STEPS[] = {dungeons::MULTI_HIT_STEP};

constexpr StrikeHooks HOOKS{
    .hit_factors = HIT_FACTORS,
    .late_hit_factors = LATE_HIT_FACTORS,
    .hit_openings = HIT_OPENINGS,
    .hit_raises = HIT_RAISES,
    .hits_landed = HITS_LANDED,
    .take_spirit_plan = bound_lanterns::consume_hp_plan,
    .guard_factors = GUARD_FACTORS,
    .strike_backs = STRIKE_BACKS,
    .tallies = TALLIES,
    .collection_weapon = equipment_collection::collection_weapon,
    .swing_contacts = SWING_CONTACTS,
    .swings_landed = SWINGS_LANDED,
    .move_bonuses = MOVE_BONUSES,
    .enemy_steps = ENEMY_STEPS,
    .enemy_clocks = ENEMY_CLOCKS,
    .spawn_steps = SPAWN_STEPS,
    .strike_count = skill_mods::counted_strikes,
    .skill_tunings = SKILL_TUNINGS,
    .cast_steps = CAST_STEPS,
    .multi_hit_steps = MULTI_HIT_STEPS,
    .brand = skill_brands::BRAND,
};

} // namespace

const StrikeHooks &shipped_strike_hooks() {
    return HOOKS;
}
