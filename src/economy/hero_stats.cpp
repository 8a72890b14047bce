// The hero stat recalculation: the hero's fighting numbers derived from everything the player owns, in
// a fixed order of steps. Percentages from different sources multiply one after another, some flat
// additions come after some multipliers, and regeneration follows health when health is multiplied late.

#include "economy/hero_stats.h"

#include "combat/catalogue_skill_runtime.h"
#include "economy/ad_items.h"
#include "economy/engraving.h"
#include "economy/equipment_collection.h"
#include "economy/proposed_economy.h"
#include "economy/quest_summon.h"
#include "economy/soul_weapons.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/growth_rules.h"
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

#include <algorithm>
#include <cmath>

namespace {

// Kept well below the largest double, about 1.8e308, so a stored stat stays finite. A product that
// overflows to infinity is brought back to this limit by the clamp.
constexpr double STAT_MAX = 1e300;
constexpr double CRIT_MULTIPLIER_MAX = 1'000'000.0;
// A lasting empty record for references to bind to when the content or a definition is absent;
// reads from it then yield their defaults.
const Dict NO_STATS_RECORD;

// NaN is tested separately because it compares false with everything and would pass through the
// clamp unchanged. It becomes the lower limit, so a broken stat turns into 0 by default rather
// than spreading through later steps.
double bounded(double v, double lo = 0.0, double hi = STAT_MAX) {
    if (std::isnan(v))
        return lo;
    return std::clamp(v, lo, hi);
}

// The result never drops below zero: a factor of 1.0 - 1.5 = -0.5 gives 0, not a negative stat.
void mul(double &stat, double factor) {
    stat = bounded(stat * factor);
}

// Health multiplied late carries regeneration along with it.
void rescale_regen(HeroStats &stats, double old_health) {
    // The floor of 0.001 avoids dividing by zero. Health rising from 1000 to 1200 gives 1.2, which
    // lifts a regeneration of 10 to 12.
    const double ratio = stats.health / std::max(old_health, 0.001);
    stats.inscription_hp_regen = bounded(stats.inscription_hp_regen * ratio);
}

// Negative saved ranks count as 0. The upper limit of 10^15 is below 2^53, so the conversion to
// double and back in main_value is exact.
double rank(const Dict &training, std::string_view key) {
    return double(std::clamp<int64_t>(json::whole(training, key), 0, 1'000'000'000'000'000));
}

double main_value(const Dict &training, std::string_view key) {
    return double(growth_rules::main_value(int64_t(rank(training, key))));
}

// The pointer leads into the saved inventory itself, so it must not be kept across a change to
// that list. Entries that are not records are skipped, the first match wins, and an unknown uid
// gives null.
const Dict *find_item(const Dict &state, std::string_view uid) {
    for (const Value &v : json::list(state, "inventory"))
        if (v.is_object() && json::text(v.get_object(), "uid") == uid)
            return &v.get_object();
    return nullptr;
}

// An empty slot yields an empty record, so the arithmetic that follows falls back to its defaults.
// Empty pre-step and applier slots are simply skipped.
Dict read(const StatHooks::Reader &reader, const GameState &game) {
    return reader ? reader(game) : Dict{};
}

void apply(const StatHooks::Applier &applier, GameState &game, HeroStats &stats) {
    if (applier)
        applier(game, stats);
}

void step(const StatHooks::PreStep &step, GameState &game) {
    if (step)
        step(game);
}

} // namespace

// The adapters capture nothing and work on the game passed to them, so the table can be copied
// between game states without tying one to another.
StatHooks default_stat_hooks() {
    StatHooks h;
    h.worn_garb = [](GameState &g) {
        // The hero portrait draws the garb of the game it shows from here.
        g._worn_garb = g.state.empty() ? 0 : wardens_garb::worn(g.state);
    };
    h.catalogue_inject = [](GameState &g) { catalogue_skill_runtime::inject(g); };
    h.talent_refund = [](GameState &g) { growth_points::refund_tree(g.state); };
    h.quest_rewards = [](GameState &g) { g.quest_summon().ensure(g.state); };
    h.skill_capacity = [](GameState &g) { g._earn_active_skill_capacity(); };
    h.collection_weapon = [](const GameState &g) { return g.equipment_collection().weapon_bonus(g.state); };
    h.lore = [](const GameState &g) { return morvane_lore::bonuses(g.state); };
    h.growth_flat = [](GameState &g, HeroStats &s) { growth_points::apply_flat(s, g.state); };
    h.shrine_totals = [](const GameState &g) { return sealed_shrine::totals(g.state); };
    // Readers must return a record, so a module that answers with a single number has it wrapped
    // under the key the recalculation reads. The same applies to the critical and lantern readers.
    h.soul_weapon = [](const GameState &g) {
        Dict d;
        d["attack"] = g.soul_runtime().attack_bonus(g.state);
        return d;
    };
    h.collection_critical = [](const GameState &g) {
        Dict d;
        d["percent"] = g.equipment_collection().owned_critical_percent(g.state);
        return d;
    };
    h.relic_ensure = [](GameState &g) { g.proposed().ensure(g.state); };
    h.relics = [](const GameState &g) { return g.proposed().relic_bonuses(g.state); };
    h.talisman = [](const GameState &g) { return g.equipment_collection().talisman_bonus(g.state); };
    h.seal_mantles = [](GameState &g, HeroStats &s) { g.seal_mantles().apply_to_stats(s, g.state); };
    h.oath_inscriptions = [](GameState &g, HeroStats &s) {
        oath_inscriptions::apply(s, g.state, g.combat());
    };
    // The tree is told whether the fight is a dungeon, so its contribution can depend on the
    // current mode as well as on the saved state.
    h.memory_tree = [](GameState &g, HeroStats &s) {
        memory_tree::apply_to_stats(s, g.state, g.combat().mode == FightMode::Dungeon);
    };
    h.constellation = [](GameState &g, HeroStats &s) { constellation::apply_to_stats(s, g.state); };
    h.growth_secondary = [](GameState &g, HeroStats &s) { growth_points::apply_secondary(s, g.state); };
    h.catalogue_skills = [](const GameState &g) { return catalogue_skill_runtime::stat_percents(g); };
    h.companions = [](GameState &g, HeroStats &s) { companions_v2::apply(s, g.state); };
    h.companion_options = [](GameState &g, HeroStats &s) { companion_options::apply(s, g.state); };
    h.recovery_percent = [](GameState &, HeroStats &s) { oath_inscriptions::apply_recovery_percent(s); };
    h.familiars = [](GameState &g, HeroStats &s) { familiars::apply_to_stats(s, g.state); };
    h.beasts = [](GameState &g, HeroStats &s) {
        beasts::apply_to_stats(s, g.state, json::whole(g.state, "highest_stage"));
    };
    h.umbral_orb = [](GameState &g, HeroStats &s) { umbral_orb::apply_to_stats(s, g.state); };
    h.sealed_shrine = [](GameState &g, HeroStats &s) { sealed_shrine::apply_to_stats(s, g.state); };
    h.constellation_amplify = [](GameState &g, HeroStats &s) { constellation::apply_amplify(s, g.state); };
    h.beast_buff = [](GameState &g, HeroStats &s) { beasts::apply_buff(s, g.combat()); };
    h.vigil_font = [](GameState &g, HeroStats &s) { vigil_font::apply(g.state, s); };
    h.engraving = [](GameState &g, HeroStats &s) { engraving::apply(g, g.state, s); };
    h.equipment_awakening = [](const GameState &g) {
        return g.equipment_collection().awakening_bonus(g.state);
    };
    h.skill_mods = [](GameState &g, HeroStats &s) { skill_mods::apply_stats(g, s); };
    h.skill_proficiency = [](GameState &g, HeroStats &s) { skill_proficiency::apply(g, s); };
    h.skill_mastery = [](GameState &g, HeroStats &s) { skill_mastery::apply_stats(s, g.state); };
    h.spirit_stats = [](GameState &g, HeroStats &s) { spirit_stats::apply(g.bound_lanterns(), s, g.state); };
    h.lantern_health = [](const GameState &g) {
        Dict d;
        d["health"] = g.bound_lanterns().health_bonus(g.state);
        return d;
    };
    h.promotion = [](GameState &g, HeroStats &s) { promotion::apply(g, s); };
    h.growth_percent = [](GameState &g, HeroStats &s) { growth_points::apply_percent(s, g.state); };
    h.runes = [](GameState &g, HeroStats &s) { runes::apply(g, s); };
    // Without a server clock the multipliers are asked for time 0. Both are read at one moment, so
    // gold and experience are judged by the same time.
    h.advert_multipliers = [](const GameState &g) {
        const double now = g.services().server_clock ? g.services().server_clock->unix() : 0.0;
        Dict d;
        d["gold"] = ad_items::multiplier(g.state, "gold", now);
        d["xp"] = ad_items::multiplier(g.state, "xp", now);
        return d;
    };
    return h;
}

// Builds the stats from scratch in a local record. The order of steps is part of the result: with
// attack 100, adding 50 and then multiplying by 1.2 gives 180, while the reverse gives 170. Moving
// a step therefore changes the hero's numbers even when its formula stays the same.
void GameState::_recalculate(bool stats_only) {
    // A hook that reads the hero's stats answers from the previous ones; it never starts another pass.
    if (_recalculating)
        return;
    _recalculating = true;
    // Clears the flag on every way out, including the early return for an empty state and an
    // exception from a hook. Left set, it would turn all later recalculations into no-ops.
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{_recalculating};
    const StatHooks &h = stat_hooks;

    // Runs before the empty-state return, so the worn garb is also reset to 0 when there is no
    // character.
    step(h.worn_garb, *this);
    if (state.empty())
        return;
    step(h.catalogue_inject, *this);
    step(h.talent_refund, *this);
    // A character without any skill ranks receives rank 1 in the signature skill of the class. It
    // needs loaded content and a known class; otherwise the ranks stay empty.
    if (json::rec(state, "skill_ranks").empty() && data()) {
        const Value *cls = data()->classes.if_contains(json::text(state, "class_id"));
        const std::string signature =
            cls && cls->is_object() ? json::text(cls->get_object(), "signature_skill_id") : "";
        if (!signature.empty())
            json::rec_mut(state, "skill_ranks")[signature] = 1;
    }
    step(h.quest_rewards, *this);
    step(h.skill_capacity, *this);

    // Read ahead of the items because an active collection weapon decides whether the legacy
    // weapon slot counts at all.
    const Dict collection = read(h.collection_weapon, *this);
    const double collection_total = json::num(collection, "total_percent");
    const std::string active_weapon = json::text(collection, "active_weapon");

    // Base: the balance row, training and lore.
    HeroStats stats = data() ? hero_stats_from(json::rec(data()->balance, "hero")) : HeroStats{};
    // A copy: a hook may rewrite the saved state while the steps still read the ranks.
    const Dict training = json::rec(state, "training");
    const Dict lore = read(h.lore, *this);
    const double level = double(std::max<int64_t>(1, json::whole(state, "level", 1)));
    stats.attack = bounded(stats.attack + main_value(training, "attack") + json::num(lore, "attack"));
    // Each point of trained health is worth 10, and each level past the first adds 2, so level 11
    // contributes 20. A saved level below 1 counts as 1.
    stats.health = bounded(stats.health + 10.0 * main_value(training, "health") + 2.0 * (level - 1.0) +
                           json::num(lore, "health"));
    apply(h.growth_flat, *this, stats);

    // Legacy items and their affixes.
    stats.defense = 0.0;
    // Percentages of the same kind are summed here and applied once after the loop. Two affixes of
    // 0.10 therefore give a factor of 1.20, not 1.21.
    double attack_pct = 0.0, health_pct = 0.0, defense_pct = 0.0, element_pct = 0.0, speed_pct = 0.0;
    stats.weapon_type = "sword";
    stats.armor_type = "cloth";
    _effects = TalentEffects{};
    const Dict &equipped = json::rec(state, "equipped");
    for (const char *slot : {"weapon", "armor", "talisman"}) {
        // With an active collection weapon the legacy one gives neither stats nor affixes, and the
        // weapon type stays at the \"sword\" set above.
        if (std::string_view(slot) == "weapon" && !active_weapon.empty())
            continue;
        const std::string uid = json::text(equipped, slot);
        // An empty slot and a uid that is no longer in the inventory are treated alike: the slot
        // adds nothing.
        const Dict *item = uid.empty() ? nullptr : find_item(state, uid);
        if (!item)
            continue;
        const Dict stat = item_stats(*item);
        stats.attack += json::num(stat, "attack");
        stats.health += json::num(stat, "health");
        stats.element_power += json::num(stat, "element_power");
        // An item whose definition is unknown still adds its stats and affixes; only its weapon
        // type or armour model falls back to the default.
        const Value *defv = data() ? data()->items.if_contains(json::text(*item, "item_id")) : nullptr;
        const Dict &def = defv && defv->is_object() ? defv->get_object() : NO_STATS_RECORD;
        if (std::string_view(slot) == "weapon")
            stats.weapon_type = json::text(def, "weapon_type", "sword");
        else if (std::string_view(slot) == "armor")
            stats.armor_type = json::text(json::rec(def, "appearance"), "armor_model", "cloth");
        // Percent affixes hold fractions, so 0.1 means 10 percent, unlike the hook totals, which
        // are divided by 100. An id not listed here is ignored.
        for (const Value &a : json::list(*item, "affixes")) {
            if (!a.is_object())
                continue;
            const std::string id = json::text(a.get_object(), "id");
            const double v = json::num(a.get_object(), "value");
            if (id == "flat_attack")
                stats.attack += v;
            else if (id == "flat_health")
                stats.health += v;
            else if (id == "flat_defense")
                stats.defense += v;
            else if (id == "flat_element")
                stats.element_power += v;
            else if (id == "attack_percent")
                attack_pct += v;
            else if (id == "health_percent")
                health_pct += v;
            else if (id == "defense_percent")
                defense_pct += v;
            else if (id == "element_percent")
                element_pct += v;
            else if (id == "attack_speed_percent")
                speed_pct += v;
            else if (id == "crit_chance")
                stats.crit_chance += v;
            else if (id == "crit_multiplier")
                stats.crit_multiplier += v;
            else if (id == "focus_regen")
                stats.focus_regen += v;
        }
    }
    stats.collection_weapon_bonus = collection;

    const Dict shrine = read(h.shrine_totals, *this);
    // The shrine joins the item sum instead of multiplying separately: affixes of 0.10 and a
    // shrine total of 5 give a factor of 1.15.
    attack_pct += json::num(shrine, "character_atk") / 100.0;
    health_pct += json::num(shrine, "character_hp") / 100.0;
    mul(stats.attack, 1.0 + attack_pct);
    mul(stats.health, 1.0 + health_pct);
    mul(stats.defense, 1.0 + defense_pct);
    mul(stats.element_power, 1.0 + element_pct);

    const Dict &weapon_types = data() ? json::rec(data()->balance, "weapon_types") : NO_STATS_RECORD;
    const Dict *weapon_row = &json::rec(weapon_types, stats.weapon_type);
    // A weapon type without a balance row uses the sword's row. If that is absent too, the reads
    // below fall back to one attack per second and no bonus critical chance.
    if (weapon_row->empty())
        weapon_row = &json::rec(weapon_types, "sword");

    // The soul weapon is added after the item percentages and scaled by the collection.
    const Dict soul = read(h.soul_weapon, *this);
    // A soul attack of 200 with a shrine total of 25 becomes 250. Item percentages no longer touch
    // it, but a collection total of 20 then lifts it to 300 along with the rest of the attack.
    const double soul_attack =
        bounded(json::num(soul, "attack") * (1.0 + json::num(shrine, "soul_weapon_atk") / 100.0));
    stats.attack = bounded(stats.attack + soul_attack);
    stats.soul_weapon_attack = soul_attack;
    mul(stats.attack, 1.0 + collection_total / 100.0);

    // Affix speed and the pace bonus add up before multiplying: 1.0 attack per second with 0.2 and
    // 0.1 gives 1.3. The result is held between 0.5 and 3.0.
    stats.attack_speed = bounded(
        json::num(*weapon_row, "attacks_per_second", 1.0) * (1.0 + speed_pct + _hero_pace_bonus()), 0.5, 3.0);
    // A rank is worth 0.001 of chance or 0.01 of multiplier, so 250 ranks add 0.25 critical
    // chance. The death strike chance reaches its cap of 1.0 at rank 1000, and 50 ranks of its
    // multiplier give 1.5.
    stats.crit_chance += 0.001 * rank(training, "crit_chance");
    stats.crit_multiplier += 0.01 * rank(training, "crit_multiplier");
    stats.death_strike_chance = std::min(1.0, 0.001 * rank(training, "death_strike_chance"));
    stats.death_strike_multiplier = 1.0 + 0.01 * rank(training, "death_strike");

    const double owned_critical = json::num(read(h.collection_critical, *this), "percent");
    stats.collection_weapon_critical_percent = owned_critical;
    // Only whole percents count: 37.9 adds 0.37. The lower limit of -STAT_MAX lets a negative
    // total through, and the clamp two lines below keeps the multiplier at 1.0 or more.
    stats.crit_multiplier += std::trunc(bounded(owned_critical, -STAT_MAX)) / 100.0;
    stats.crit_chance = bounded(stats.crit_chance + json::num(*weapon_row, "bonus_crit"), 0.0, 1.0);
    stats.crit_multiplier = bounded(stats.crit_multiplier, 1.0, CRIT_MULTIPLIER_MAX);

    // The flat 8 comes after the collection multiplier was applied, so it is scaled by hand here.
    // With a total of 50 it adds 12.
    if (!active_weapon.empty())
        stats.attack = bounded(stats.attack + 8.0 * (1.0 + collection_total / 100.0));

    // The relic record has to be prepared first, because the reader gets a const game. The totals
    // read here are used again further down for regeneration, gold, accuracy, dodge and element
    // damage.
    step(h.relic_ensure, *this);
    const Dict relics = read(h.relics, *this);
    mul(stats.attack, 1.0 + json::num(relics, "attack_percent") / 100.0);
    mul(stats.health, 1.0 + json::num(relics, "health_percent") / 100.0);
    stats.crit_multiplier =
        bounded(stats.crit_multiplier + json::num(relics, "crit_multiplier"), 1.0, CRIT_MULTIPLIER_MAX);
    // Only a positive bonus is applied, so relics cannot slow the hero.
    if (const double asp = json::num(relics, "attack_speed_percent"); asp > 0.0)
        stats.attack_speed = bounded(stats.attack_speed * (1.0 + asp / 100.0), 0.5, 3.0);

    // One total serves twice: it multiplies health here and is added to the recovery percent after
    // the companions.
    const double talisman_total = json::num(read(h.talisman, *this), "total_percent");
    mul(stats.health, 1.0 + talisman_total / 100.0);
    stats.collection_talisman_hp = talisman_total;

    apply(h.seal_mantles, *this, stats);
    apply(h.oath_inscriptions, *this, stats);
    // Trained and lore recovery are added before both late health rescales, so they grow with
    // those as well.
    stats.inscription_hp_regen =
        bounded(stats.inscription_hp_regen + main_value(training, "recovery") + json::num(lore, "recovery"));
    apply(h.memory_tree, *this, stats);
    apply(h.constellation, *this, stats);
    apply(h.growth_secondary, *this, stats);

    const Dict catalogue = read(h.catalogue_skills, *this);
    const double catalogue_attack = json::num(catalogue, "attack_percent");
    const double catalogue_speed = json::num(catalogue, "speed_percent");
    mul(stats.attack, 1.0 + catalogue_attack / 100.0);
    // The default of 1.0 matters: a missing multiplier read as 0 would wipe out the hero's health.
    mul(stats.health, json::num(catalogue, "health_multiplier", 1.0));
    // Skills may move the speed ceiling: 2.5 raised by 40 percent is 3.5, which stands under a cap
    // of 4 but is cut to 3.0 by the default. The cap is kept at 0.5 or more because clamp requires
    // its upper limit not to lie below the lower one.
    stats.attack_speed = bounded(stats.attack_speed * (1.0 + catalogue_speed / 100.0), 0.5,
                                 std::max(0.5, json::num(catalogue, "speed_cap", 3.0)));
    stats.catalogue_skill_attack_percent = catalogue_attack;
    stats.catalogue_skill_speed_percent = catalogue_speed;

    apply(h.companions, *this, stats);
    apply(h.companion_options, *this, stats);
    // Must precede the recovery percent hook, which works on the stats and would otherwise not see
    // the talisman's share.
    stats.inscription_recovery_percent += talisman_total;
    apply(h.recovery_percent, *this, stats);

    // Takes its share from health as it stands after the companions: 5000 health at a ratio of
    // 0.01 adds 50. Health gained by the hooks further down is not counted in this share.
    if (const double ratio = json::num(relics, "hp_regen_ratio"); ratio > 0.0)
        stats.inscription_hp_regen = bounded(stats.inscription_hp_regen + stats.health * ratio);
    stats.inscription_gold += json::num(relics, "gold_ratio");
    stats.accuracy += json::num(relics, "accuracy");
    stats.dodge += json::num(relics, "dodge");
    // The table pairs an element's name with the member holding its fraction, and the relic key is
    // that name plus \"_damage\". Zero and negative values are skipped.
    for (const auto &[element, member] : ELEMENT_FRACTIONS) {
        const double v = json::num(relics, std::string(element) + "_damage");
        if (v > 0.0)
            stats.witness_affinity.*member += v;
    }

    apply(h.familiars, *this, stats);
    apply(h.beasts, *this, stats);
    apply(h.umbral_orb, *this, stats);
    apply(h.sealed_shrine, *this, stats);
    apply(h.constellation_amplify, *this, stats);
    apply(h.beast_buff, *this, stats);
    apply(h.vigil_font, *this, stats);
    apply(h.engraving, *this, stats);

    // The reader hands over the collection's bonus and the collection's own arithmetic applies it.
    EquipmentCollection::apply_awakening_bonus(stats, read(h.equipment_awakening, *this));

    apply(h.skill_mods, *this, stats);
    apply(h.skill_proficiency, *this, stats);
    apply(h.skill_mastery, *this, stats);
    apply(h.spirit_stats, *this, stats);

    // Health is noted before the lantern bonus, a fraction where 0.2 means 20 percent, and noted
    // again before the promotion. Each rescale then covers one step only; keeping the first value
    // would count the lantern's gain twice.
    double old_health = stats.health;
    mul(stats.health, 1.0 + json::num(read(h.lantern_health, *this), "health"));
    rescale_regen(stats, old_health);
    old_health = stats.health;
    apply(h.promotion, *this, stats);
    rescale_regen(stats, old_health);

    // No rescale follows these two hooks, so a health change made there does not carry
    // regeneration along by itself.
    apply(h.growth_percent, *this, stats);
    apply(h.runes, *this, stats);
    // Both default to 1.0, so an empty slot leaves gold and experience unscaled.
    const Dict adverts = read(h.advert_multipliers, *this);
    stats.ad_gold = json::num(adverts, "gold", 1.0);
    stats.ad_xp = json::num(adverts, "xp", 1.0);

    stats.defense = 0.0;
    // The local record is moved from here on; the code below must read the published stats.
    _stats = std::move(stats);

    // An arena fight keeps its hero health untouched. Elsewhere current health is only ever
    // lowered: 900 with a new maximum of 800 becomes 800, while a higher maximum does not heal.
    if (combat().mode != FightMode::Arena) {
        const double health = _stats->health;
        combat().hero_max_hp = health;
        combat().hero_hp = std::min(combat().hero_hp, health);
    }
    // With stats_only set, the combat sample is kept although the stats were replaced.
    if (!stats_only)
        _invalidate_combat_sample();
}

// The first request triggers the calculation; later ones reuse the stored stats, so a change to
// what the hero owns shows only after another recalculation. The answer comes from _fight_stats
// rather than directly from the stored record.
HeroStats GameState::hero_stats() {
    if (!_stats)
        _recalculate();
    return _fight_stats();
}
