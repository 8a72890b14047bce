// The composition root's lists for the hero's power: the stat recalculation's steps and readers, the
// build fingerprint's pieces and the best gear's kinds. A feature declares its records in its own
// header; adding one touches its files and a line here.

#include "game/stat_hooks.h"
#include "combat/catalogue_skill_runtime.h"
#include "economy/ad_items.h"
#include "economy/best_gear.h"
#include "economy/build_fingerprint.h"
#include "economy/equipment_collection.h"
#include "economy/hero_stats.h"
#include "economy/proposed_economy.h"
#include "economy/soul_weapons.h"
#include "game/game_state.h"
#include "progression/beasts.h"
#include "progression/bound_lanterns.h"
#include "progression/companion_options.h"
#include "progression/companions_v2.h"
#include "progression/constellation.h"
#include "progression/familiars.h"
#include "progression/growth_points.h"
#include "progression/memory_tree.h"
#include "progression/morvane_lore.h"
#include "progression/oath_inscriptions.h"
#include "progression/promotion.h"
#include "progression/runes.h"
#include "progression/seal_mantles.h"
#include "progression/sealed_shrine.h"
#include "progression/skill_mastery.h"
#include "progression/skill_mods.h"
#include "progression/skill_proficiency.h"
#include "progression/spirit_stats.h"
#include "progression/umbral_orb.h"
#include "progression/vigil_font.h"
#include "progression/wardens_garb.h"
#include "progression/witness_support.h"

namespace {

// The steps in the order they run; each names its point, and the order counts within a point.
constexpr StatStep STAT_STEPS[] = {
    hero_stats::CATALOGUE_INJECT,
    growth_points::TALENT_REFUND_STEP,
    hero_stats::QUEST_REWARDS,
    hero_stats::SKILL_CAPACITY,
    growth_points::FLAT_STAT_STEP,
    hero_stats::RELIC_ENSURE,
    seal_mantles::STAT_STEP,
    oath_inscriptions::STAT_STEP,
    memory_tree::STAT_STEP,
    constellation::STAT_STEP,
    growth_points::SECONDARY_STAT_STEP,
    companions_v2::STAT_STEP,
    companion_options::STAT_STEP,
    oath_inscriptions::RECOVERY_STAT_STEP,
    familiars::STAT_STEP,
    beasts::STAT_STEP,
    umbral_orb::STAT_STEP,
    sealed_shrine::STAT_STEP,
    constellation::AMPLIFY_STAT_STEP,
    beasts::BUFF_STAT_STEP,
    vigil_font::STAT_STEP,
    hero_stats::ENGRAVING,
    skill_mods::STAT_STEP,
    skill_proficiency::STAT_STEP,
    skill_mastery::STAT_STEP,
    spirit_stats::STAT_STEP,
    promotion::STAT_STEP,
    growth_points::PERCENT_STAT_STEP,
    runes::STAT_STEP,
};

Dict soul_weapon_total(const GameState &g) {
    Dict d;
    d["attack"] = g.soul_runtime().attack_bonus(g.state());
    return d;
}

Dict owned_critical_total(const GameState &g) {
    Dict d;
    d["percent"] = g.equipment_collection().owned_critical_percent(g.state());
    return d;
}

Dict lantern_health_total(const GameState &g) {
    Dict d;
    d["health"] = g.bound_lanterns().health_bonus(g.state());
    return d;
}

Dict advert_multiplier_totals(const GameState &g) {
    const double now = g.services().server_clock ? g.services().server_clock->unix() : 0.0;
    Dict d;
    d["gold"] = ad_items::multiplier(g.state(), "gold", now);
    d["xp"] = ad_items::multiplier(g.state(), "xp", now);
    return d;
}

constexpr StatReader STAT_READERS[] = {
    {StatInput::CollectionWeapon,
     [](const GameState &g) { return g.equipment_collection().weapon_bonus(g.state()); }},
    {StatInput::Lore, [](const GameState &g) { return morvane_lore::bonuses(g.state()); }},
    {StatInput::ShrineTotals, [](const GameState &g) { return sealed_shrine::totals(g.state()); }},
    {StatInput::SoulWeapon, soul_weapon_total},
    {StatInput::CollectionCritical, owned_critical_total},
    {StatInput::Relics, [](const GameState &g) { return g.proposed().relic_bonuses(g.state()); }},
    {StatInput::Talisman,
     [](const GameState &g) { return g.equipment_collection().talisman_bonus(g.state()); }},
    {StatInput::CatalogueSkills, catalogue_skill_runtime::stat_percents},
    {StatInput::EquipmentAwakening,
     [](const GameState &g) { return g.equipment_collection().awakening_bonus(g.state()); }},
    {StatInput::LanternHealth, lantern_health_total},
    {StatInput::AdvertMultipliers, advert_multiplier_totals},
};

constexpr StatHookList STAT_HOOKS{
    [](const GameState &g) -> int64_t { return g.state().empty() ? 0 : wardens_garb::worn(g.state()); },
    STAT_READERS,
    STAT_STEPS,
};

constexpr FingerprintPiece FINGERPRINT_PIECES[] = {
    oath_inscriptions::FINGERPRINT,
    witness_support::FINGERPRINT,
    bound_lanterns::FINGERPRINT,
    seal_mantles::FINGERPRINT,
};

constexpr BuildFingerprintList BUILD_FINGERPRINT{
    FINGERPRINT_PIECES,
    [](const GameState &g) { return wardens_garb::worn(g.state()); },
    [](const GameState &g) -> int64_t {
        const std::vector<int64_t> mounts = beasts::mounts(g.state());
        return mounts.empty() ? 0 : mounts.front();
    },
};

// In best_gear::ORDER.
constexpr best_gear::GearKind GEAR_KINDS[] = {
    best_gear::COLLECTION_WEAPON,
    best_gear::COLLECTION_ACCESSORY,
    seal_mantles::BEST_GEAR,
    best_gear::SOUL,
};

constexpr best_gear::GearKindList BEST_GEAR{GEAR_KINDS};

} // namespace

const StatHookList &shipped_stat_hooks() {
    return STAT_HOOKS;
}

const BuildFingerprintList &shipped_build_fingerprint() {
    return BUILD_FINGERPRINT;
}

const best_gear::GearKindList &best_gear::shipped_kinds() {
    return BEST_GEAR;
}
