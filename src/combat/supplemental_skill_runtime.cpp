/*
 * Works out the bonuses of a fixed set of skills from their content parameters and saved ranks,
 * and describes them for display. `bonus` gives the plain number for a rank, and `rank_preview`
 * sets it against the running fight: caps, missing health, cooldowns. The healing and shield
 * skills have no entry in `bonus` and take a preview path of their own. Nothing here writes to the
 * game state, so a preview can be asked for again at each change of rank or health.
 */
#include "combat/supplemental_skill_runtime.h"
#include "combat/game_fight.h"

#include "combat/catalogue_skill_runtime.h"
#include "combat/combat_state.h"
#include "combat/strike_hooks.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/reference_math.h"

#include <algorithm>
#include <cmath>

namespace supplemental_skill_runtime {

namespace {

// One broken part then counts as no bonus instead of turning a whole sum into NaN.
double finite_or_zero(double x) {
    return std::isfinite(x) ? x : 0.0;
}

// Null when there is no content, no such skill, or an entry that is not an object; callers answer
// with 0 or an empty preview.
const Dict *record_of(const GameState &game, std::string_view id) {
    if (!game.data())
        return nullptr;
    const Value *v = game.data()->skills.if_contains(id);
    return v ? v->if_object() : nullptr;
}

// At least 1, so the upper bound of the clamp in `clamped_rank` cannot fall below its lower one.
int64_t rank_cap(const Dict &record) {
    return std::max<int64_t>(1, json::whole(record, "rank_max", 1));
}

// A skill without a saved rank counts as rank 1. With a cap of 5, a saved 9 reads as 5 and a saved
// 0 as 1.
int64_t clamped_rank(const GameState &game, std::string_view id, const Dict &record) {
    return std::clamp<int64_t>(json::whole(json::rec(game.state(), "skill_ranks"), id, 1), 1,
                               rank_cap(record));
}

struct Parameter {
    std::string_view skill;
    std::string_view key;
    // Used when the content's parameters lack the key.
    double fallback;
};
constexpr Parameter PARAMETERS[] = {
    {"skill_10", "lifesteal_fraction", 0.06},       {"skill_13", "crit_chance_bonus", 0.08},
    {"skill_14", "crit_multiplier_bonus", 0.25},    {"skill_15", "focus_regen_bonus", 2.0},
    {"skill_16", "lightning_bonus_if_slowed", 0.2}, {"skill_17", "burn_bonus", 0.25}};

bool is_one_of(std::string_view id, std::initializer_list<std::string_view> ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The healing and shield skills' preview.
Dict support_preview(const GameState &game, std::string_view id, const Dict &record) {
    const int64_t rank = clamped_rank(game, id, record);
    // Each rank above the first adds 8% of the base: rank 3 gives 1.16, so `skill_05` heals 0.18 ×
    // 1.16 = 0.2088 of the maximum health.
    const double scale = 1.0 + 0.08 * double(rank - 1);
    const double health = game.fight().hero_health_stat();
    const double fraction = (id == "skill_05" ? 0.18 : 0.1) * scale;
    const bool on = equipped(game, id);
    const CombatState &c = game.combat();
    Dict d;
    d["id"] = std::string(id);
    d["rank"] = rank;
    d["cap"] = rank_cap(record);
    d["rank_scale"] = scale;
    d["health_fraction"] = fraction;
    d["health_percent"] = fraction * 100.0;
    d["max_health"] = health;
    d["equipped"] = on;
    if (id == "skill_05") {
        const double nominal = fraction * health;
        const double missing = std::max(0.0, health - c.hero_hp);
        // At rank 1 with 110 of 120 health, the nominal heal is 21.6 but only 10 is missing, so 10
        // is effective and the preview is saturated.
        const double effective = std::min(nominal, missing);
        d["condition"] = "successful_cast";
        d["nominal_heal"] = nominal;
        d["missing_health"] = missing;
        d["effective_heal"] = effective;
        d["saturated"] = effective < nominal;
        d["cleanse_count"] = 1;
        // One debuff is named, the first found in the order poison, burn, slow; the text stays
        // empty when the hero has none of them.
        std::string target;
        for (const char *kind : {"poison", "burn", "slow"})
            if (target.empty() && std::any_of(c.debuffs.begin(), c.debuffs.end(),
                                              [kind](const HeroDebuff &d) { return d.id == kind; }))
                target = kind;
        d["cleanse_target"] = target;
        d["minion_present"] = !c.minion.empty();
        // All the health the minion lacks, whatever the skill's rank.
        d["minion_heal"] =
            c.minion.empty() ? 0.0 : std::max(0.0, json::num(c.minion, "max_hp") - json::num(c.minion, "hp"));
        return d;
    }
    const double nominal = fraction * health;
    // The larger shield wins and the two do not add up: a nominal 12 over a current 8 gives 12, so
    // 4 is added. Over a current 15 nothing is added, which counts as saturated. The duration
    // below follows the same rule.
    const double shield_if = std::max(c.shield, nominal);
    const double cooldown = std::max(0.0, json::num(c.skills_cooldown, id));
    d["condition"] = "equipped_and_wraith_killed_by_damage_and_internal_cooldown_ready";
    d["nominal_shield"] = nominal;
    d["current_shield"] = c.shield;
    d["shield_if_triggered"] = shield_if;
    d["added_shield_if_triggered"] = shield_if - c.shield;
    d["duration_seconds"] = 3.0;
    d["duration_if_triggered"] = std::max(c.shield_time, 3.0);
    d["internal_cooldown_seconds"] = 20.0;
    d["internal_cooldown_remaining"] = cooldown;
    d["ready_for_death_event"] = on && cooldown <= 0.0;
    d["saturated"] = shield_if - c.shield <= 0.0;
    return d;
}

} // namespace

// The catalogue bonus is in percent and the features' bonuses are fractions, all added to 1 and
// not multiplied together: 10 percent and 0.05 give 1.15.
double move_multiplier(const GameState &game) {
    double multiplier = 1.0 + finite_or_zero(catalogue_skill_runtime::move_speed_bonus(game)) / 100.0;
    for (const MoveBonus &b : shipped_strike_hooks().move_bonuses)
        multiplier += finite_or_zero(b.bonus(game));
    return multiplier;
}

// A broken stat (missing, NaN) must not stop the hero: it swings at the slowest pace.
double attack_speed(const GameState &game) {
    const double speed = game.fight().fight_stats().attack_speed;
    return std::isfinite(speed) ? std::max(0.01, speed) : 0.01;
}

// True for a skill that is not in the catalogue, sits in a slot within the active capacity and is
// also available to the hero. A skill left in a slot beyond the capacity does not count.
bool equipped(const GameState &game, std::string_view id) {
    if (catalogue_skill_runtime::find(game, id))
        return false;
    const List &slots = json::list(game.state(), "skill_slots");
    // A negative capacity becomes 0 before the cast; unsigned, it would turn into a huge count.
    const size_t shown =
        std::min(slots.size(), size_t(std::max<int64_t>(0, game.fight().active_skill_capacity())));
    for (size_t i = 0; i < shown; ++i)
        if (slots[i].is_string() && slots[i].get_string() == id) {
            const std::vector<std::string> available = game.fight().available_skills();
            return std::find(available.begin(), available.end(), id) != available.end();
        }
    return false;
}

// A skill with no record or no formula here gives 0. Whether the skill is equipped is not checked,
// so callers must do that themselves.
double bonus(const GameState &game, std::string_view id) {
    const Dict *record = record_of(game, id);
    if (!record)
        return 0.0;
    const Dict &params = json::rec(*record, "params");
    const double above = double(clamped_rank(game, id, *record) - 1);
    // The two timed skills grow by a fixed step per rank. Despite the key names, the values are
    // used as fractions: `rank_preview` adds them to 1 and multiplies by 100 for the percent.
    if (id == "skill_20")
        return json::num(params, "move_speed_percent") + json::num(params, "move_speed_per_rank") * above;
    if (id == "skill_21")
        return json::num(params, "attack_speed_percent") + json::num(params, "attack_speed_per_rank") * above;
    // These grow in proportion to their base: 0.08 with a growth of 0.1 gives 0.08 × 1.2 = 0.096
    // at rank 3.
    for (const Parameter &p : PARAMETERS)
        if (p.skill == id)
            return json::num(params, p.key, p.fallback) *
                   (1.0 + json::num(params, "rank_growth_fraction") * above);
    return 0.0;
}

// An empty record means the skill is unknown or has no preview. The keys differ by skill, so a
// reader must allow for absent ones.
Dict rank_preview(const GameState &game, std::string_view id) {
    const Dict *record = record_of(game, id);
    if (!record)
        return Dict{};
    if (is_one_of(id, {"skill_05", "skill_18"}))
        return support_preview(game, id, *record);
    const bool timed = is_one_of(id, {"skill_20", "skill_21"});
    if (!timed && !is_one_of(id, {"skill_10", "skill_13", "skill_14", "skill_15", "skill_16", "skill_17"}))
        return Dict{};

    const Dict &params = json::rec(*record, "params");
    const double b = bonus(game, id);
    Dict d;
    d["id"] = std::string(id);
    d["rank"] = clamped_rank(game, id, *record);
    d["cap"] = rank_cap(*record);
    if (timed) {
        d["duration_seconds"] = json::num(params, "duration_seconds");
        d["bonus_fraction"] = b;
        d["bonus_percent"] = b * 100.0;
        d["multiplier"] = 1.0 + b;
        d["effective_multiplier"] = 1.0 + b;
        d["effective_bonus_percent"] = b * 100.0;
        d["saturated"] = false;
        if (id == "skill_21") {
            const double base = attack_speed(game);
            // With a base of 2.5 and a bonus of 0.3, the product 3.25 is cut to 3.0, so the
            // effective multiplier is 1.2 and the effective bonus 20 percent. `attack_speed` is at
            // least 0.01, so the divisions below never meet a zero.
            const double effective = std::min(3.0, base * (1.0 + b));
            d["base_attack_speed"] = base;
            d["effective_attack_speed"] = effective;
            d["attack_speed_cap"] = 3.0;
            d["effective_multiplier"] = effective / base;
            d["effective_bonus_percent"] = (effective / base - 1.0) * 100.0;
            d["saturated"] = base * (1.0 + b) >= 3.0;
        }
        return d;
    }

    d["saturated"] = false;
    d["equipped"] = equipped(game, id);
    d["bonus_fraction"] = b;
    d["bonus_percent"] = b * 100.0;
    d["duration_seconds"] = json::num(params, "duration_seconds");
    d["condition"] = "equipped";
    const CombatState &c = game.combat();
    if (id == "skill_10") {
        const double cap = json::num(params, "lifesteal_health_per_second_cap");
        const double health = game.fight().hero_health_stat();
        // With 120 health and a cap of 0.05 the hero may leech 6; if 4 is used, 2 remains. Full
        // health also counts as saturated, even with some of the cap left.
        const double remaining = std::max(0.0, health * cap - c.leech_used);
        d["condition"] = "physical_lifesteal_contact_during_buff";
        d["health_per_second_cap_fraction"] = cap;
        d["remaining_health_per_second"] = remaining;
        d["saturated"] = remaining <= 0.0 || c.hero_hp >= health;
    } else if (id == "skill_13") {
        // The hero's whole stat, not this skill's share, is what the cap is measured against.
        const double total = finite_or_zero(game.fight().fight_stats().crit_chance);
        d["bonus_unit"] = "percentage_points";
        d["effective_total"] = total;
        d["total_cap"] = 1.0;
        d["saturated"] = total >= 1.0;
    } else if (id == "skill_14") {
        const double total = finite_or_zero(game.fight().fight_stats().crit_multiplier);
        d["bonus_unit"] = "percentage_points";
        d["effective_total"] = total;
        d["total_cap"] = 3.0;
        d["saturated"] = total >= 3.0;
    } else if (id == "skill_15") {
        // This bonus is a flat amount per second, so the fraction and percent set above would
        // mislead and are removed.
        json::erase_stable(d, "bonus_fraction");
        json::erase_stable(d, "bonus_percent");
        d["bonus_per_second"] = b;
        d["effective_total_per_second"] = finite_or_zero(game.fight().fight_stats().focus_regen);
        d["mana_max"] = game.fight().mana_max();
        d["saturated"] = c.focus >= game.fight().mana_max();
    } else if (id == "skill_16") {
        // The helper's result includes the base 100: a factor of 120 leaves a bonus of 20 and a
        // multiplier of 1.2. The preview uses this whole percent, so it may differ slightly from
        // `bonus_fraction`.
        const int64_t percent = reference_math::freeze_damage_factor_percent(0, b * 100.0) - 100;
        d["condition"] = "equipped_and_target_slowed";
        d["effective_bonus_percent"] = percent;
        d["multiplier"] = 1.0 + double(percent) / 100.0;
        d["rounding"] = "whole_percent_then_whole_damage_after_critical";
    } else if (id == "skill_17") {
        d["condition"] = "equipped_at_burn_tick";
        d["multiplier"] = 1.0 + b;
        d["snapshot_policy"] =
            "source DPS/stacks/duration snapshot retained; passive multiplier read at each tick";
    }
    return d;
}

} // namespace supplemental_skill_runtime
