// The hero stat recalculation: the hero's fighting numbers derived from everything the player owns, in
// a fixed order of steps. Percentages from different sources multiply one after another, some flat
// additions come after some multipliers, and regeneration follows health when health is multiplied late.

#include "hero/hero_stats.h"
#include "combat/combat_state.h"

#include "combat/catalogue_skill_runtime.h"
#include "combat/game_fight.h"
#include "equipment/engraving.h"
#include "equipment/equipment_collection.h"
#include "game/content_db.h"
#include "game/game_economy.h"
#include "game/game_state.h"
#include "game/growth_rules.h"
#include "shop/proposed_economy.h"
#include "shop/quest_summon.h"

#include <algorithm>
#include <cmath>

namespace {

// The ceiling sits well below the largest double, about 1.8e308, so a capped stat can still be
// added to or multiplied by ordinary factors without becoming infinite.
constexpr double STAT_MAX = 1e300;
constexpr double CRIT_MULTIPLIER_MAX = 1'000'000.0;
// A lasting empty record lets references and pointers bind to something when content is absent;
// lookups in it then give their defaults.
const Dict NO_STATS_RECORD;

double bounded(double v, double lo = 0.0, double hi = STAT_MAX) {
    // NaN is caught first because every comparison with it is false and std::clamp would hand it
    // back. An infinity needs no such test, as the clamp brings it to the nearer bound.
    if (std::isnan(v))
        return lo;
    return std::clamp(v, lo, hi);
}

void mul(double &stat, double factor) {
    // The lower bound is 0, so a factor made negative by penalties empties the stat instead of
    // turning it negative.
    stat = bounded(stat * factor);
}

// Health multiplied late carries regeneration along with it.
void rescale_regen(HeroStats &stats, double old_health) {
    // Health going from 1000 to 1200 gives 1.2, which takes a regeneration of 50 to 60. The 0.001
    // floor prevents a division by zero.
    const double ratio = stats.health / std::max(old_health, 0.001);
    stats.inscription_hp_regen = bounded(stats.inscription_hp_regen * ratio);
}

double rank(const Dict &training, std::string_view key) {
    // The cap of 10^15 is below 2^53, so the rank is exact as a double and main_value can turn it
    // back into an integer without loss.
    return double(std::clamp<int64_t>(json::whole(training, key), 0, 1'000'000'000'000'000));
}

double main_value(const Dict &training, std::string_view key) {
    return double(growth_rules::main_value(int64_t(rank(training, key))));
}

const Dict *find_item(const Dict &state, std::string_view uid) {
    // The first item with the uid wins. The pointer leads into the saved inventory, so it must not
    // be kept across a change to that list.
    for (const Value &v : json::list(state, "inventory"))
        if (v.is_object() && json::text(v.get_object(), "uid") == uid)
            return &v.get_object();
    return nullptr;
}

Dict read_stat_input(const StatHooks &hooks, StatInput input, const GameState &game) {
    const StatHooks::Reader &reader = hooks.reader(input);
    // An input with no reader gives an empty record, and each value taken from it then falls back
    // to its default.
    return reader ? reader(game) : Dict{};
}

void prepare_stat_point(const StatHooks &hooks, StatPoint point, GameState &game) {
    // This form serves the points reached before any stats exist, so only the prepare half of a
    // step runs; an apply registered at such a point is not called.
    for (const StatHooks::Step &s : hooks.at(point))
        if (s.prepare)
            s.prepare(game);
}

void apply_stat_point(const StatHooks &hooks, StatPoint point, GameState &game, HeroStats &stats) {
    for (const StatHooks::Step &s : hooks.at(point)) {
        // Each step prepares right before its own apply, not in a separate round, so a later
        // step's prepare sees what earlier steps did.
        if (s.prepare)
            s.prepare(game);
        if (s.apply)
            s.apply(game, stats);
    }
}

} // namespace

namespace hero_stats {

// The functions here have the two shapes a step calls: the game alone to prepare, or the game and
// the stats to apply.
void inject_catalogue_skills(GameState &game) {
    catalogue_skill_runtime::inject(game);
}

void ensure_quest_rewards(GameState &game) {
    game.part<QuestSummon>().ensure(game.state());
}

void earn_skill_capacity(GameState &game) {
    game.fight().earn_active_skill_capacity();
}

void ensure_relics(GameState &game) {
    game.part<ProposedEconomy>().ensure(game.state());
}

void apply_engraving(GameState &game, HeroStats &stats) {
    engraving::apply(game, game.state(), stats);
}

} // namespace hero_stats

void GameEconomy::recalculate(bool stats_only) {
    // A hook that reads the hero's stats answers from the previous ones; it never starts another pass.
    if (_recalculating)
        return;
    // The guard object clears the flag on every way out, including the early return below and an
    // exception; a flag left set would block all later passes.
    _recalculating = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{_recalculating};
    const StatHooks &h = game().stat_hooks_;

    // The hero portrait draws the garb of the game it shows from here.
    if (h.worn_garb)
        game()._worn_garb = h.worn_garb(game());
    // With no character only the garb has been refreshed, and the previous stats stay in place.
    if (game().state().empty())
        return;
    prepare_stat_point(h, StatPoint::Character, game());
    // A hero with no skill ranks receives rank 1 in the class's signature skill. This happens
    // before the Skills point, so the preparations there already see it.
    if (json::rec(game().state(), "skill_ranks").empty() && game().data()) {
        const Value *cls = game().data()->classes.if_contains(json::text(game().state(), "class_id"));
        const std::string signature =
            cls && cls->is_object() ? json::text(cls->get_object(), "signature_skill_id") : "";
        if (!signature.empty())
            json::rec_mut(game().state(), "skill_ranks")[signature] = 1;
    }
    prepare_stat_point(h, StatPoint::Skills, game());

    const Dict collection = read_stat_input(h, StatInput::CollectionWeapon, game());
    const double collection_total = json::num(collection, "total_percent");
    const std::string active_weapon = json::text(collection, "active_weapon");

    // Base: the balance row, training and lore.
    HeroStats stats =
        game().data() ? hero_stats_from(json::rec(game().data()->balance, "hero")) : HeroStats{};
    // A copy: a hook may rewrite the saved state while the steps still read the ranks.
    const Dict training = json::rec(game().state(), "training");
    const Dict lore = read_stat_input(h, StatInput::Lore, game());
    const double level = double(std::max<int64_t>(1, json::whole(game().state(), "level", 1)));
    // The base additions come before every percentage, so training and lore grow with all later
    // multipliers.
    stats.attack = bounded(stats.attack + main_value(training, "attack") + json::num(lore, "attack"));
    // A trained value counts ten times for health, and each level above the first adds 2: a
    // trained value of 5 at level 11 gives 50 + 20 = 70 before lore.
    stats.health = bounded(stats.health + 10.0 * main_value(training, "health") + 2.0 * (level - 1.0) +
                           json::num(lore, "health"));
    apply_stat_point(h, StatPoint::Base, game(), stats);

    // Legacy items and their affixes.
    stats.defense = 0.0;
    // Percentages from the items are summed here and applied once after the loop, so two attack
    // affixes of 0.10 give a factor of 1.20, not 1.21.
    double attack_pct = 0.0, health_pct = 0.0, defense_pct = 0.0, element_pct = 0.0, speed_pct = 0.0;
    stats.weapon_type = "sword";
    stats.armor_type = "cloth";
    // The effects are cleared after the Base point, so steps at later points may fill them, while
    // anything set at Base would be lost.
    game()._effects = TalentEffects{};
    const Dict &equipped = json::rec(game().state(), "equipped");
    for (const char *slot : {"weapon", "armor", "talisman"}) {
        // An active collection weapon replaces the legacy one completely: its stats and affixes
        // are not read, and weapon_type stays "sword" for the weapon row chosen below.
        if (std::string_view(slot) == "weapon" && !active_weapon.empty())
            continue;
        const std::string uid = json::text(equipped, slot);
        const Dict *item = uid.empty() ? nullptr : find_item(game().state(), uid);
        if (!item)
            continue;
        const Dict stat = item_stats(*item);
        stats.attack += json::num(stat, "attack");
        stats.health += json::num(stat, "health");
        stats.element_power += json::num(stat, "element_power");
        const Value *defv =
            game().data() ? game().data()->items.if_contains(json::text(*item, "item_id")) : nullptr;
        // The content row supplies only the weapon type or armor model. An item whose row is gone
        // still adds its stats and keeps the default look.
        const Dict &def = defv && defv->is_object() ? defv->get_object() : NO_STATS_RECORD;
        if (std::string_view(slot) == "weapon")
            stats.weapon_type = json::text(def, "weapon_type", "sword");
        else if (std::string_view(slot) == "armor")
            stats.armor_type = json::text(json::rec(def, "appearance"), "armor_model", "cloth");
        for (const Value &a : json::list(*item, "affixes")) {
            if (!a.is_object())
                continue;
            const std::string id = json::text(a.get_object(), "id");
            // Percent affixes are fractions, so 0.1 means 10 percent. An affix with an unknown id
            // is ignored.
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

    const Dict shrine = read_stat_input(h, StatInput::ShrineTotals, game());
    // Shrine totals are whole percents, hence the division. A shrine value of 10 joins affixes of
    // 0.15 to make 0.25, and an attack of 200 becomes 250.
    attack_pct += json::num(shrine, "character_atk") / 100.0;
    health_pct += json::num(shrine, "character_hp") / 100.0;
    mul(stats.attack, 1.0 + attack_pct);
    mul(stats.health, 1.0 + health_pct);
    mul(stats.defense, 1.0 + defense_pct);
    mul(stats.element_power, 1.0 + element_pct);

    const Dict &weapon_types =
        game().data() ? json::rec(game().data()->balance, "weapon_types") : NO_STATS_RECORD;
    // A pointer is used because the choice may move to the sword row when the type has none. If
    // that is empty too, the defaults below apply.
    const Dict *weapon_row = &json::rec(weapon_types, stats.weapon_type);
    if (weapon_row->empty())
        weapon_row = &json::rec(weapon_types, "sword");

    // The soul weapon is added after the item percentages and scaled by the collection.
    const Dict soul = read_stat_input(h, StatInput::SoulWeapon, game());
    // An attack of 500 with a shrine bonus of 20 percent gives 600. It misses the item percentages
    // above but takes part in every attack multiplier that follows.
    const double soul_attack =
        bounded(json::num(soul, "attack") * (1.0 + json::num(shrine, "soul_weapon_atk") / 100.0));
    stats.attack = bounded(stats.attack + soul_attack);
    stats.soul_weapon_attack = soul_attack;
    mul(stats.attack, 1.0 + collection_total / 100.0);

    // The weapon row sets attack speed anew, replacing the value held so far. Affixes and the pace
    // bonus add to each other first: 1.0 with 0.2 and 0.1 gives 1.3.
    stats.attack_speed = bounded(json::num(*weapon_row, "attacks_per_second", 1.0) *
                                     (1.0 + speed_pct + game().fight().hero_pace_bonus()),
                                 0.5, 3.0);
    stats.crit_chance += 0.001 * rank(training, "crit_chance");
    stats.crit_multiplier += 0.01 * rank(training, "crit_multiplier");
    // Each rank is a tenth of a percent, so the chance is full at rank 1000. The multiplier starts
    // at 1 and gains 0.01 a rank.
    stats.death_strike_chance = std::min(1.0, 0.001 * rank(training, "death_strike_chance"));
    stats.death_strike_multiplier = 1.0 + 0.01 * rank(training, "death_strike");

    const double owned_critical =
        json::num(read_stat_input(h, StatInput::CollectionCritical, game()), "percent");
    stats.collection_weapon_critical_percent = owned_critical;
    // Only whole percents count, cut toward zero: 37.9 adds 0.37. The negative lower bound lets a
    // penalty through, and the field above keeps the uncut number.
    stats.crit_multiplier += std::trunc(bounded(owned_critical, -STAT_MAX)) / 100.0;
    stats.crit_chance = bounded(stats.crit_chance + json::num(*weapon_row, "bonus_crit"), 0.0, 1.0);
    stats.crit_multiplier = bounded(stats.crit_multiplier, 1.0, CRIT_MULTIPLIER_MAX);

    if (!active_weapon.empty())
        stats.attack = bounded(stats.attack + 8.0 * (1.0 + collection_total / 100.0));

    // The Relics steps run before the relic bonuses are read, so whatever their preparations write
    // to the state is already there for the reader.
    apply_stat_point(h, StatPoint::Relics, game(), stats);
    const Dict relics = read_stat_input(h, StatInput::Relics, game());
    mul(stats.attack, 1.0 + json::num(relics, "attack_percent") / 100.0);
    mul(stats.health, 1.0 + json::num(relics, "health_percent") / 100.0);
    stats.crit_multiplier =
        bounded(stats.crit_multiplier + json::num(relics, "crit_multiplier"), 1.0, CRIT_MULTIPLIER_MAX);
    if (const double asp = json::num(relics, "attack_speed_percent"); asp > 0.0)
        stats.attack_speed = bounded(stats.attack_speed * (1.0 + asp / 100.0), 0.5, 3.0);

    const double talisman_total = json::num(read_stat_input(h, StatInput::Talisman, game()), "total_percent");
    mul(stats.health, 1.0 + talisman_total / 100.0);
    stats.collection_talisman_hp = talisman_total;

    apply_stat_point(h, StatPoint::Equipment, game(), stats);
    stats.inscription_hp_regen =
        bounded(stats.inscription_hp_regen + main_value(training, "recovery") + json::num(lore, "recovery"));
    apply_stat_point(h, StatPoint::Trees, game(), stats);

    const Dict catalogue = read_stat_input(h, StatInput::CatalogueSkills, game());
    const double catalogue_attack = json::num(catalogue, "attack_percent");
    const double catalogue_speed = json::num(catalogue, "speed_percent");
    mul(stats.attack, 1.0 + catalogue_attack / 100.0);
    mul(stats.health, json::num(catalogue, "health_multiplier", 1.0));
    // The catalogue may move the upper limit. std::clamp needs its upper bound to be no lower than
    // its lower one, so a cap of 0.2 is raised to 0.5.
    stats.attack_speed = bounded(stats.attack_speed * (1.0 + catalogue_speed / 100.0), 0.5,
                                 std::max(0.5, json::num(catalogue, "speed_cap", 3.0)));
    stats.catalogue_skill_attack_percent = catalogue_attack;
    stats.catalogue_skill_speed_percent = catalogue_speed;

    apply_stat_point(h, StatPoint::Companions, game(), stats);
    // The talisman total that multiplied health also raises recovery, and it is added here so the
    // Recovery steps work with it included.
    stats.inscription_recovery_percent += talisman_total;
    apply_stat_point(h, StatPoint::Recovery, game(), stats);

    // The ratio takes health as it stands now: 5000 at 0.01 adds 50. Increases from the lantern
    // and promotion reach this share through rescale_regen.
    if (const double ratio = json::num(relics, "hp_regen_ratio"); ratio > 0.0)
        stats.inscription_hp_regen = bounded(stats.inscription_hp_regen + stats.health * ratio);
    stats.inscription_gold += json::num(relics, "gold_ratio");
    stats.accuracy += json::num(relics, "accuracy");
    stats.dodge += json::num(relics, "dodge");
    for (const auto &[element, member] : ELEMENT_FRACTIONS) {
        const double v = json::num(relics, std::string(element) + "_damage");
        if (v > 0.0)
            stats.witness_affinity.*member += v;
    }

    apply_stat_point(h, StatPoint::Bonuses, game(), stats);

    // The reader hands over the collection's bonus and the collection's own arithmetic applies it.
    EquipmentCollection::apply_awakening_bonus(stats,
                                               read_stat_input(h, StatInput::EquipmentAwakening, game()));

    apply_stat_point(h, StatPoint::SkillBonuses, game(), stats);

    double old_health = stats.health;
    mul(stats.health, 1.0 + json::num(read_stat_input(h, StatInput::LanternHealth, game()), "health"));
    rescale_regen(stats, old_health);
    // The baseline is taken afresh so the lantern's growth is not counted twice. A lantern bonus
    // of 0.1 takes health from 1000 to 1100 and regeneration from 50 to 55; a promotion to 1320
    // then scales by 1.2, giving 66.
    old_health = stats.health;
    apply_stat_point(h, StatPoint::Promotion, game(), stats);
    rescale_regen(stats, old_health);

    // Regeneration is not rescaled after this point, so a Final step that changes health must
    // adjust it itself if the two are to stay in proportion.
    apply_stat_point(h, StatPoint::Final, game(), stats);
    const Dict adverts = read_stat_input(h, StatInput::AdvertMultipliers, game());
    stats.ad_gold = json::num(adverts, "gold", 1.0);
    stats.ad_xp = json::num(adverts, "xp", 1.0);

    stats.defense = 0.0;
    // The finished stats replace the old ones in one move; until then readers of _stats get the
    // previous pass. The local object is spent afterwards, which is why health is read back from
    // the game.
    game()._stats = std::move(stats);

    if (game().combat().mode != FightMode::Arena) {
        const double health = game()._stats->health;
        game().combat().hero_max_hp = health;
        // A lower maximum cuts current health, but a higher one does not heal: 800 stays 800 when
        // the maximum rises to 1000 and becomes 600 when it falls to 600.
        game().combat().hero_hp = std::min(game().combat().hero_hp, health);
    }
    // The build check comes last, and the recalculation flag is still set while it runs, so a
    // nested request from it returns at once.
    if (!stats_only)
        invalidate_combat_sample();
}

HeroStats GameEconomy::hero_stats() {
    // A pass is run only when no stats exist yet. The answer comes from the fight, by value, so
    // the caller's copy does not follow later recalculations.
    if (!game()._stats)
        recalculate();
    return game().fight().fight_stats();
}
