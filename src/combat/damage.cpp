// Damage and debuffs: every hit on an enemy, every hit on the hero, the spirits' health cuts, the
// hero's debuffs, and the miss and dodge chances that the stat screens show too.
//
// A hit calls out to other rules (spirits, dungeons, beasts, brands) and emits events, and any of
// them may end the fight or replace it. After each such call a hit checks `combat_generation` and
// reads its enemy afresh by uid; it never writes into a fight that replaced the one it began in.

#include "base/format.h"
#include "combat/boss_traits.h"
#include "combat/catalogue_skill_runtime.h"
#include "combat/combat_events.h"
#include "combat/element_affinity.h"
#include "combat/game_fight.h"
#include "combat/proto_perf.h"
#include "combat/step_timers.h"
#include "combat/strike_hooks.h"
#include "game/content_db.h"
#include "game/game_economy.h"
#include "game/game_state.h"
#include "game/reference_math.h"

#include <algorithm>
#include <cmath>

namespace {

// A resistance of -0.5 turns a hit of 100 into 150, the most that a weakness in `resistances` can
// add.
constexpr double RESISTANCE_FLOOR = -0.5;
constexpr double RESISTANCE_CAP = 0.7;
constexpr double DAMAGE_GUARD_CAP = 0.7;
constexpr double RIFT_SHIELD_FACTOR = 0.5;
constexpr double LEECH_POWER_SHARE = 0.03;
constexpr double CRIT_LEECH_SHARE = 0.06;
// Timers shrink by repeated subtraction, and rounding can leave a hair above zero: ten steps of
// 0.1 taken from 1.0 leave about 1e-16. The slack lets that tick land now and not one step late.
constexpr double DEBUFF_TICK_SLACK = 0.00001;
constexpr double DEFAULT_SOURCE_ACCURACY = 300.0;
constexpr const char *CLEANSE_ITEM = "item_016";

// The static lives as long as the program, so a caller may hold the reference, and both arms of
// the choice in `damage_enemy` can be references without a copy.
const Dict &no_record() {
    static const Dict none;
    return none;
}

} // namespace

// The cap of 400 is reached near stage 1740 and applies before the rank factor, so a boss can
// reach 800 and an elite 600. Stage 100 gives 3.6, or 7.2 for a boss. A negative stage counts as
// 0, and boss wins when both flags are set.
double GameFight::stage_evasion(int64_t stage, bool boss, bool elite) {
    const double base = std::min(400.0, 3.6 * std::pow(double(std::max<int64_t>(0, stage)) / 100.0, 1.65));
    return base * (boss ? 2.0 : elite ? 1.5 : 1.0);
}

// Grows in a straight line with no cap: stage 100 gives 300 + 120 = 420, and 630 for a boss.
double GameFight::stage_accuracy(int64_t stage, bool boss) {
    return (300.0 + 1.2 * double(std::max<int64_t>(0, stage))) * (boss ? 1.5 : 1.0);
}

// Accuracy 300 against evasion 100 gives 100 / 400 = 0.25 before the floor and the cap. The
// divisor is at least 1, so two zeros do not divide by zero. `std::clamp` needs the floor
// constants to stay at or below `MISS_CAP`.
double GameFight::stage_miss_chance(double accuracy, double evasion, bool boss, int64_t stage) {
    // The least chance grows over the first hundred stages.
    const double ramp = std::clamp(double(stage) / 100.0, 0.0, 1.0);
    const double floor = (boss ? GameState::MISS_FLOOR_BOSS : GameState::MISS_FLOOR) * ramp;
    return std::clamp(evasion / std::max(1.0, accuracy + evasion), floor, GameState::MISS_CAP);
}

// Dodge has diminishing returns: 100 against a knee of 300 gives a quarter of `DODGE_SCALE`, and
// dodge equal to the knee gives half of it, both before the cap. Negative dodge counts as none.
double GameFight::dodge_chance(double knee, double dodge) {
    const double d = std::max(0.0, dodge);
    return std::min(GameState::DODGE_CAP, GameState::DODGE_SCALE * d / std::max(1.0, d + knee));
}

// Returns the health really taken, which is less than the computed hit when the enemy had less
// left, and 0 for a dead enemy, a miss or a target lost before the blow. Once the hit openings
// start, the code goes through `target` and no longer touches `enemy`, which may have moved or
// gone.
double GameFight::damage_enemy(Enemy &enemy, double raw, std::string_view element, bool can_crit,
                               bool lifesteal, bool show_number, std::string_view normal_action_uid,
                               std::string_view skill_action_uid, std::string_view skill_id) {
    if (!enemy.alive())
        return 0.0;
    const int64_t generation = combat_generation();
    // A copy, because the enemy's own string may be gone by the time it is looked up again.
    const std::string uid = enemy.uid;
    if (game_->debug_one_hit())
        raw = std::max(raw, enemy.hp * 2.0);
    const HeroStats &hero = fight_stats();
    // A call with no crit, no leech and no action uid is indirect: it skips the miss roll and,
    // further down, the boss adjustment for direct hits.
    const bool direct = can_crit || lifesteal || !normal_action_uid.empty() || !skill_action_uid.empty();

    // Only direct hits can miss; brand bleeds and thorns always land.
    const double miss_chance =
        enemy.stage_miss ? stage_miss_chance(hero.accuracy, enemy.evasion, enemy.boss, combat().stage)
                         : reference_math::miss_probability(hero.accuracy, enemy.evasion,
                                                            json::whole(game_->state(), "level", 1));
    // A random number is drawn only for a direct hit with a chance above zero. `dodge_all` stands
    // outside the `direct` test, so while it is above zero it stops indirect hits too.
    if ((direct && miss_chance > 0.0 && game_->rng().randf() < miss_chance) ||
        enemy.dodge_all.value_or(0.0) > 0.0) {
        game_->emit_combat(combat_events::enemy_miss(uid, enemy.position));
        return 0.0;
    }

    const ContentDB *db = game_->data().get();
    std::string attack_element;
    if (db) {
        const Value *row = skill_id.empty() ? nullptr : game_->data()->skills.if_contains(skill_id);
        attack_element = element_affinity::attack_element(
            *db, Value(element), row && row->is_object() ? row->get_object() : no_record());
    }
    const StrikeHooks &hooks = shipped_strike_hooks();
    // No generation check follows these factors and `enemy` is used again right after them, so a
    // factor must only compute and must not remove enemies or end the fight.
    for (const HitFactor &f : hooks.hit_factors)
        raw *= f.factor(*game_, hero, enemy, attack_element, skill_id);
    raw *= opening_damage_factor();
    for (const HitFactor &f : hooks.late_hit_factors)
        raw *= f.factor(*game_, hero, enemy, attack_element, skill_id);
    // Without content there is no affinity to look up, so both the element multiplier and the rift
    // shield are skipped.
    if (db) {
        raw *=
            element_affinity::multiplier(*db, Value(attack_element), Value(text_of(enemy.affinity_element)));
        // The shield is judged by its own element, apart from the enemy's affinity. A hit of 100
        // whose element is not strong against it goes on as 50.
        if (enemy.rift_shield && element_affinity::relation(*db, Value(attack_element),
                                                            Value(text_of(*enemy.rift_shield))) != "strong")
            raw *= RIFT_SHIELD_FACTOR;
    }

    const double crit_percent = hero.crit_chance * 100.0;
    bool critical = false;
    if (can_crit) {
        // From 100 percent upward the hit is critical without drawing a random number.
        critical =
            crit_percent >= 100.0 || reference_math::critical(crit_percent, 100.0 * game_->rng().randf());
    }
    double amount = std::max(0.0, raw);
    if (critical) {
        // The multiplier is cut to a whole percent, so 1.509 counts as 150.
        const int64_t whole_percent =
            json::saturate_int64(std::trunc(reference_math::f32(hero.crit_multiplier * 100.0)));
        amount = reference_math::big_critical(amount, whole_percent);
    }
    bool death_strike = false;
    // A death strike needs a critical hit from a hero whose crit chance is at least 100 percent; a
    // lucky crit below that never rolls for it. The result is rounded down: 101 times 1.5 gives
    // 151.
    if (critical && crit_percent >= 100.0 && hero.death_strike_chance > 0.0 &&
        game_->rng().randf() < hero.death_strike_chance) {
        death_strike = true;
        amount = std::floor(amount * hero.death_strike_multiplier);
    }

    Enemy *target = &enemy;
    for (const HitOpening &step : hooks.hit_openings) {
        step.run(*game_, *target, normal_action_uid, amount);
        // The spirits may have cut the enemy's health (and a receiver done anything): read it afresh.
        target = generation == combat_generation() ? enemy_by_uid(uid) : nullptr;
        // Null stands for both a replaced fight and a vanished enemy. Everything from here to the
        // health loss relies on `target` not being null.
        if (!target)
            return 0.0;
    }
    for (const HitRaise &r : hooks.hit_raises)
        amount = r.raise(*game_, *target, amount, normal_action_uid, skill_action_uid, skill_id);

    // The lookup uses the `element` passed in, not `attack_element`, which served only the factors
    // and affinities above. An element with no entry counts as 0.
    double resistance = json::num(target->resistances, element, 0.0);
    if (element == "physical")
        resistance += target->physical_reduction_bonus.value_or(0.0);
    // The physical bonus is added before the clamp, so 0.5 plus 0.4 still stops at 0.7 and a hit
    // of 100 keeps 30.
    amount *= 1.0 - std::clamp(resistance, RESISTANCE_FLOOR, RESISTANCE_CAP);
    // Guard multiplies what resistance left instead of adding to it: with both at 0.7, 100 becomes
    // 30 and then 9. A negative guard reduction counts as 0.
    if (target->guard_time > 0.0)
        amount *= 1.0 - std::clamp(target->guard_reduction, 0.0, DAMAGE_GUARD_CAP);
    if (target->vuln_time.value_or(0.0) > 0.0)
        amount *= target->vuln_multiplier.value_or(1.0);
    amount *= boss_traits::incoming_factor(*game_, *target, skill_action_uid);
    amount = std::max(0.0, amount);
    if (direct && target->boss)
        amount = reference_math::big_boss_direct(amount);
    // The one-hit switch must kill even through a resistance, a guard and a shield's halving.
    if (game_->debug_one_hit())
        amount = std::max(amount, target->hp);
    proto_perf::tick_lap(game_->tick_profiler(), "dmg_calc");

    // With 30 health left, a hit of 100 has `actual` 30 and `amount` 100. The ledger, the leech
    // and the return value use `actual`; the shown number and `on_damage` use the full `amount`.
    const double actual = std::min(target->hp, amount);
    target->hp = std::max(0.0, target->hp - amount);
    for (const HitLanded &step : hooks.hits_landed) {
        // A vanished enemy only ends this loop, and the hero's side of the hit below still runs. A
        // replaced fight ends the whole hit, since leech and numbers would then land in the new
        // one.
        if (!target)
            break;
        step.run(*game_, *target, actual, amount);
        if (generation != combat_generation())
            return actual;
        target = enemy_by_uid(uid);
    }
    if (target)
        boss_traits::after_damage(*game_, *target);
    if (generation != combat_generation())
        return actual;
    // A skill id takes precedence over a normal action. If the enemy is gone, the hit gets no
    // ledger entry.
    if ((target = enemy_by_uid(uid)))
        ledger(!skill_id.empty()            ? skill_id
               : !normal_action_uid.empty() ? std::string_view("normal")
                                            : std::string_view("other"),
               actual, *target);

    if (lifesteal && element == "physical") {
        // The two item effects add up and either works alone: 100 health taken gives 3, 6 on a
        // crit with only `crit_leech`, and 9 on a crit with both.
        double share = game_->economy().has_item_effect("leech_power") ? LEECH_POWER_SHARE : 0.0;
        if (critical && game_->economy().has_item_effect("crit_leech"))
            share += CRIT_LEECH_SHARE;
        if (share > 0.0) {
            const double health = hero_health_stat();
            // All leeching hits draw on one budget through `leech_used`: with a budget of 50 and
            // 48 used, a heal of 9 becomes 2. The heal is charged before health is capped, so
            // leech at full health uses up the budget too.
            const double heal = std::min(
                actual * share, std::max(0.0, health * GameState::LEECH_SECOND_CAP - combat().leech_used));
            combat().leech_used += heal;
            combat().hero_hp = std::min(health, combat().hero_hp + heal);
        }
    }
    catalogue_skill_runtime::on_damage(*game_, amount);
    if (generation != combat_generation())
        return actual;

    if (show_number) {
        combat_events::EnemyHit hit;
        hit.display_delay = game_->hit_display_delay();
        hit.amount = amount;
        hit.is_critical = critical;
        hit.is_death_strike = death_strike;
        hit.target_uid = uid;
        target = enemy_by_uid(uid);
        // The number is still shown when the enemy is gone, at a default position.
        hit.position = target ? target->position : Point{};
        hit.element = element;
        hit.normal_action_uid = normal_action_uid;
        hit.skill_action_uid = skill_action_uid;
        hit.skill_id = skill_id;
        const NormalAction *swing = combat().normal_action ? &*combat().normal_action : nullptr;
        // The current swing may no longer be the one that dealt this hit, so its weapon is
        // reported only when the uids match.
        if (!normal_action_uid.empty() && swing && swing->uid == normal_action_uid) {
            if (swing->contact_weapon_type)
                hit.normal_weapon_type = *swing->contact_weapon_type;
            hit.normal_weapon_owner = swing->contact_weapon_owner;
        }
        game_->emit_combat(combat_events::enemy_hit(std::move(hit)));
        proto_perf::tick_lap(game_->tick_profiler(), "dmg_hit_event");
    }
    return actual;
}

// A null `source`, as from a debuff tick, skips the dodge roll and the strike-backs, but `evading`
// can still avoid the damage.
void GameFight::damage_hero(double raw, const Enemy *source) {
    if (game_->debug_one_hit())
        return;
    const int64_t generation = combat_generation();
    // The source is read now: anything below may move the enemy list.
    const std::string source_uid = source ? source->uid : std::string();
    const std::string source_id = source ? source->id : std::string();
    const bool boss_source = source && source->boss;
    const HeroStats &hero = fight_stats();

    const double knee = source && source->accuracy > 0.0 ? source->accuracy : DEFAULT_SOURCE_ACCURACY;
    const double chance = dodge_chance(knee, hero.dodge);
    bool avoided = source && chance > 0.0 && game_->rng().randf() < chance;
    if (!avoided && catalogue_skill_runtime::evading(*game_))
        avoided = true;
    if (avoided) {
        game_->emit_combat(combat_events::hero_miss(combat().hero_position));
        return;
    }

    // Defense 100 halves a blow: raw 200 becomes 100, and a `skill_resist` of 0.1 leaves 90.
    double amount = raw * 100.0 / (100.0 + hero.defense) * (1.0 - hero.skill_resist);
    const StrikeHooks &hooks = shipped_strike_hooks();
    for (const GuardFactor &g : hooks.guard_factors)
        amount *= g.factor(*game_, source);
    // The cap holds for one blow, after defense and guards but before the shield, so the shield
    // pays only for the capped amount.
    if (combat().mode == FightMode::Advance)
        amount = std::min(amount, combat().hero_max_hp * GameState::DUEL_HIT_CAP);
    else if (combat().mode == FightMode::Dungeon && combat().dungeon.kind == DungeonKind::Training)
        amount = std::min(amount, combat().hero_max_hp * GameState::TRAINING_HIT_CAP);
    // A broken number (NaN, a negative strike) must not heal the hero or poison its health.
    if (!(amount > 0.0))
        amount = 0.0;
    // With a shield of 30, a blow of 100 empties the shield and costs 70 health. The strike-backs
    // get the full 100, so a blow that the shield swallowed is still answered at its strength.
    const double before_shield = amount;
    const double absorbed = std::min(combat().shield, amount);
    combat().shield = std::max(0.0, combat().shield - amount);
    amount -= absorbed;
    combat().hero_hp = std::max(0.0, combat().hero_hp - amount);
    combat().hero_action = HeroAction::Hurt;
    // A blow that the shield took whole is not tallied as a hit taken, though its event is still
    // sent.
    if (amount > 0.0) {
        for (const FightTally &t : hooks.tallies)
            t.count(*game_, "hits_taken");
        if (generation != combat_generation())
            return;
    }
    game_->emit_combat(
        combat_events::hero_hit(amount, absorbed, combat().hero_position, source_uid, source_id));

    // From here `source` is only tested for null. The striker is found by uid, because the events
    // above may have moved or removed it.
    if (!source || generation != combat_generation())
        return;
    if (boss_source && !_boss_effect_context_valid(source_uid, generation))
        return;
    // An ordinary enemy is struck back even when its blow felled the hero.
    for (const StrikeBack &answer : hooks.strike_backs) {
        // Looked up again before each answer, since the one before may have killed the striker or
        // ended the fight.
        Enemy *striker = generation == combat_generation() ? enemy_by_uid(source_uid) : nullptr;
        if (!striker || !striker->alive())
            return;
        answer.run(*game_, *striker, before_shield);
    }
}

// Returns the health taken, or 0 when the token has no plan, the target is gone or dead, or the
// enemy does not accept this kind of cut.
double GameFight::apply_spirit_hp_plan(std::string_view token) {
    const std::optional<SpiritHpPlan> plan = shipped_strike_hooks().take_spirit_plan(*game_, token);
    if (!plan)
        return 0.0;
    Enemy *target = enemy_by_uid(plan->target_uid);
    if (!target || !target->alive())
        return 0.0;
    if (!(plan->execute ? target->takes_execute() : target->takes_spirit_cut()))
        return 0.0;
    // No miss, factor, resistance or trait: the spirit takes what its plan says.
    const double actual = std::min(target->hp, std::max(0.0, plan->amount));
    target->hp -= actual;
    ledger("spirit:" + plan->id, actual, *target);
    // A cut of nothing raises no events.
    if (!(actual > 0.0))
        return actual;
    // `cut` holds its own copy of the position, so the second event does not touch `target` again.
    // It is sent only if the receivers of the first left the fight in place.
    const int64_t generation = combat_generation();
    combat_events::SpiritCut cut;
    cut.amount = actual;
    cut.target_uid = plan->target_uid;
    cut.position = target->position;
    cut.element = plan->element;
    cut.spirit_id = plan->id;
    cut.role = plan->role;
    cut.plan_uid = token;
    game_->emit_combat(combat_events::spirit_hit(cut));
    if (generation == combat_generation())
        game_->emit_combat(combat_events::spirit_proc(cut));
    return actual;
}

void GameFight::_apply_hero_debuff(std::string_view id, double dps, double duration) {
    if (game_->economy().has_item_effect("auto_cleanse") &&
        json::num(combat().item_cooldowns, "auto_cleanse", 0.0) <= 0.0) {
        // The cooldown starts before the message goes out, so a debuff put on by a receiver of the
        // message is not blocked for free.
        combat().item_cooldowns["auto_cleanse"] = GameState::AUTO_CLEANSE_COOLDOWN;
        const Value *row = game_->data() ? game_->data()->items.if_contains(CLEANSE_ITEM) : nullptr;
        const std::string name =
            row && row->is_object() ? json::text(row->get_object(), "name_en", CLEANSE_ITEM) : CLEANSE_ITEM;
        game_->event().emit(fill("%s blocked the affliction.", {name}));
        return;
    }
    // Resistance shortens the time, not the damage: 10 seconds at 0.3 become 7. It is read once,
    // here. The first tick comes a full second later, and a replacement starts that wait again.
    HeroDebuff debuff{std::string(id), dps, duration * (1.0 - fight_stats().affliction_resist), 1.0};
    // No stacking: a new debuff of the same id starts over in the old one's place.
    for (HeroDebuff &old : combat().debuffs)
        if (old.id == id) {
            old = std::move(debuff);
            return;
        }
    combat().debuffs.push_back(std::move(debuff));
}

void GameFight::_tick_debuffs(double dt) {
    const int64_t generation = combat_generation();
    // This reference belongs to the current fight, so after `damage_hero` the generation must be
    // checked before it is used.
    std::vector<HeroDebuff> &debuffs = combat().debuffs;
    for (size_t i = 0; i < debuffs.size();) {
        debuffs[i].tick_timer -= dt;
        if (debuffs[i].tick_timer <= DEBUFF_TICK_SLACK) {
            // Adding 1 keeps the overshoot, so the pace stays at one tick a second: with steps of
            // 0.3 the timer reaches -0.2 and starts again at 0.8.
            debuffs[i].tick_timer += 1.0;
            const std::string id = debuffs[i].id;
            damage_hero(debuffs[i].dps);
            if (generation != combat_generation())
                return;
            // A receiver may have put on or replaced debuffs meanwhile.
            const auto at =
                std::find_if(debuffs.begin(), debuffs.end(), [&](const HeroDebuff &d) { return d.id == id; });
            // `i` stays where it is, as another debuff may now hold that place.
            if (at == debuffs.end())
                continue;
            i = size_t(at - debuffs.begin());
        }
        // Time runs down after the tick, so a debuff of 3 seconds still lands its third tick on
        // the step that ends it.
        debuffs[i].time -= dt;
        if (step_timers::ran_out(debuffs[i].time))
            debuffs.erase(debuffs.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
}
