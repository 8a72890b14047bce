// The composition root's lists for the hero's power: the stat recalculation's steps and readers, the
// build fingerprint's pieces and the best gear's kinds. A feature declares its records in its own
// header; adding one touches its files and a line here (its stat steps come with its feature record).

#include "game/stat_hooks.h"
#include "beasts/beasts.h"
#include "combat/catalogue_skill_runtime.h"
#include "companions/oath_companions.h"
#include "companions/oath_inscriptions.h"
#include "companions/witness_support.h"
#include "composition/feature_list.h"
#include "equipment/best_gear.h"
#include "equipment/equipment_collection.h"
#include "equipment/soul_weapons.h"
#include "game/features.h"
#include "game/game_state.h"
#include "growth/morvane_lore.h"
#include "growth/sealed_shrine.h"
#include "growth/wardens_garb.h"
#include "hero/build_fingerprint.h"
#include "hero/hero_stats.h"
#include "mantles/seal_mantles.h"
#include "shop/ad_items.h"
#include "shop/proposed_economy.h"
#include "spirits/bound_lanterns.h"

namespace {

// The recalculation's own steps; the features' come with the feature list.
constexpr StatStep CORE_STAT_STEPS[] = {
    hero_stats::CATALOGUE_INJECT, hero_stats::QUEST_REWARDS, hero_stats::SKILL_CAPACITY,
    hero_stats::RELIC_ENSURE,     hero_stats::ENGRAVING,
};

Dict soul_weapon_total(const GameState &g) {
    Dict d;
    d["attack"] = g.part<SoulWeapons>().attack_bonus(g.state());
    return d;
}

Dict owned_critical_total(const GameState &g) {
    Dict d;
    d["percent"] = g.part<EquipmentCollection>().owned_critical_percent(g.state());
    return d;
}

Dict lantern_health_total(const GameState &g) {
    Dict d;
    d["health"] = g.part<BoundLanterns>().health_bonus(g.state());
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
     [](const GameState &g) { return g.part<EquipmentCollection>().weapon_bonus(g.state()); }},
    {StatInput::Lore,
     [](const GameState &g) { return morvane_lore::bonuses(morvane_lore::doc(g), g.state()); }},
    {StatInput::ShrineTotals, [](const GameState &g) { return sealed_shrine::totals(g.state()); }},
    {StatInput::SoulWeapon, soul_weapon_total},
    {StatInput::CollectionCritical, owned_critical_total},
    {StatInput::Relics,
     [](const GameState &g) { return g.part<ProposedEconomy>().relic_bonuses(g.state()); }},
    {StatInput::Talisman,
     [](const GameState &g) { return g.part<EquipmentCollection>().talisman_bonus(g.state()); }},
    {StatInput::CatalogueSkills, catalogue_skill_runtime::stat_percents},
    {StatInput::EquipmentAwakening,
     [](const GameState &g) { return g.part<EquipmentCollection>().awakening_bonus(g.state()); }},
    {StatInput::LanternHealth, lantern_health_total},
    {StatInput::AdvertMultipliers, advert_multiplier_totals},
};

int64_t worn_garb_rank(const GameState &g) {
    return g.state().empty() ? 0 : wardens_garb::worn(g);
}

// The core steps and every feature's, in the order they run: by point, then by order, a tie kept in
// the order of the feature list.
constexpr auto STAT_STEPS = [] {
    constexpr size_t N = [] {
        size_t n = std::size(CORE_STAT_STEPS);
        for (const Feature *feature : feature_list::FEATURES)
            n += feature->stat_steps.count;
        return n;
    }();
    std::array<StatStep, N> steps{};
    size_t n = 0;
    for (const StatStep &step : CORE_STAT_STEPS)
        steps[n++] = step;
    for (const Feature *feature : feature_list::FEATURES)
        for (const StatStep *step : feature->stat_steps)
            steps[n++] = *step;
    const auto before = [](const StatStep &a, const StatStep &b) {
        return a.at != b.at ? a.at < b.at : a.order < b.order;
    };
    for (size_t i = 1; i < N; ++i)
        for (size_t j = i; j > 0 && before(steps[j], steps[j - 1]); --j)
            std::swap(steps[j], steps[j - 1]);
    return steps;
}();

constexpr FingerprintPiece FINGERPRINT_PIECES[] = {
    oath_inscriptions::FINGERPRINT, witness_support::FINGERPRINT, oath_companions::FINGERPRINT,
    bound_lanterns::FINGERPRINT,    seal_mantles::FINGERPRINT,
};

constexpr BuildFingerprintList BUILD_FINGERPRINT{
    FINGERPRINT_PIECES,
    [](const GameState &g) { return wardens_garb::worn(g); },
    beasts::first_mount,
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

constexpr StatHookList SHIPPED_STAT_HOOKS{worn_garb_rank, STAT_READERS, STAT_STEPS};

const StatHookList &shipped_stat_hooks() {
    return SHIPPED_STAT_HOOKS;
}

const BuildFingerprintList &shipped_build_fingerprint() {
    return BUILD_FINGERPRINT;
}

const best_gear::GearKindList &best_gear::shipped_kinds() {
    return BEST_GEAR;
}
