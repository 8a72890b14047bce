// The familiars' side of the fight: the strike plan, the strike on the enemies near the hero, its
// cooldown step and the boss fight's restart of it.

#include "companions/familiars.h"

#include "combat/combat_events.h"
#include "combat/combat_state.h"
#include "combat/element_affinity.h"
#include "combat/game_fight.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace familiars {

// Needs both a battle and a weapon familiar: the weapon's level row gives range and percent, the
// battle one's gives the number of hits. If either is absent, the default plan goes back and
// callers test it with `empty()`.
StrikePlan strike_plan(const Content &c, const Dict &state) {
    const Equipped battle = equipped(state, BATTLE);
    const Equipped weapon = equipped(state, WEAPON);
    const int battle_column = c.column(battle.id);
    const int weapon_column = c.column(weapon.id);
    // A negative column means the content has no place for that id. This must come before the
    // `size_t` casts below, which would turn -1 into a huge index.
    if (battle.id.empty() || weapon.id.empty() || battle_column < 0 || weapon_column < 0)
        return {};
    StrikePlan plan;
    plan.ready = true;
    const SkillRow &weapon_row = skill(c, weapon.level);
    plan.range = weapon_row.range[size_t(weapon_column)];
    plan.percent = weapon_row.percent[size_t(weapon_column)];
    plan.hits = skill(c, battle.level).hits[size_t(battle_column)];
    plan.element = element(state);
    return plan;
}

// A plan range of 3 reaches 40 + 22 * 3 = 106 along x.
double reach(const StrikePlan &plan) {
    return 40.0 + 22.0 * plan.range;
}

// Two levels of readiness: a usable plan allows the strike, and only a plan that also has an
// element earns the finisher. Otherwise the finisher stays 1.0 and the last hit is like the
// others.
Trio trio(const Content &c, const Dict &state) {
    Trio t;
    t.plan = strike_plan(c, state);
    t.ready = !t.plan.empty();
    t.full = t.ready && !t.plan.element.empty();
    t.finisher = t.full ? TRIO_FINISHER : 1.0;
    return t;
}

// Few hits are spaced by `HIT_GAP`; many share `HIT_SPAN`, so the last still shows within it. The
// floor of 1 prevents a division by zero.
double hit_gap(int64_t hits) {
    return std::min(HIT_GAP, HIT_SPAN / double(std::max<int64_t>(1, hits)));
}

// Averages filled slots only, so an empty slot does not lower the result: levels 5 and 8 alone
// give 6.5.
double mean_star(const Dict &state) {
    double sum = 0.0;
    int slots = 0;
    for (std::string_view slot : SLOTS)
        if (const Equipped e = equipped(state, slot); !e.id.empty()) {
            sum += double(e.level);
            ++slots;
        }
    return slots > 0 ? sum / double(slots) : 0.0;
}

double boss_share(const Content &c, const Dict &state) {
    const Trio t = trio(c, state);
    if (!t.ready)
        return 0.0;
    // A mean of 5.5 gives 0.5, halfway between the two share limits; 11 or more gives the maximum.
    const double level = std::clamp(mean_star(state) / 11.0, 0.0, 1.0);
    const double share = BOSS_SHARE_MIN + (BOSS_SHARE_MAX - BOSS_SHARE_MIN) * level;
    return t.full ? share : share * PARTIAL_SHARE;
}

namespace {

// Puts the game's hit display delay back to 0 however the strike ends.
struct StrikeDelayReset {
    GameState &game;
    ~StrikeDelayReset() { game.set_hit_display_delay(0.0); }
};

// In other fight modes a boss or terminal takes ordinary attack damage instead.
bool strike_challenge_boss(const CombatState &fight, const Enemy &e) {
    return (e.boss || e.terminal) && (fight.mode == FightMode::Boss || fight.mode == FightMode::Field);
}

struct StrikeTarget {
    double distance = 0.0;
    bool first = false; // a boss or terminal, struck before the rest
    // Kept instead of a pointer, because a hit may change the enemy list; the enemy is looked up
    // again before each hit.
    std::string uid;
};

} // namespace

// The refusals come first and leave the cooldown as it was. After that, each hit goes to the first
// living enemy in a fixed order, and the total is reported in one closing event and in the result.
Dict strike(GameState &game) {
    const StrikeDelayReset reset{game};
    const Content &c = doc(game);
    const Trio t = trio(c, game.state());
    if (!t.ready)
        return game.result(false, "Equip a battle and a weapon wraithkin.");
    // An unset cooldown counts as ready here, while `tick` starts it from the full length.
    if (game.combat().familiar_cd.value_or(0.0) > 0.0)
        return game.result(false, "The wraithkin is gathering power.");

    const CombatState &fight = game.combat();
    const double hero_x = fight.hero_position.x;
    const double range = reach(t.plan);
    std::vector<StrikeTarget> targets, chain;
    // With a reach of 106, an enemy at 90 is a target, one at 150 joins the chain and one at 230
    // is ignored. The chain alone cannot start a strike.
    for (const Enemy &e : fight.enemies) {
        if (!e.alive())
            continue;
        const double distance = std::abs(e.position.x - hero_x);
        if (distance <= range)
            targets.push_back({distance, e.boss || e.terminal, e.uid});
        else if (distance <= 2.0 * range)
            chain.push_back({distance, false, e.uid});
    }
    if (targets.empty())
        return game.result(false, "The enemy is too far away");
    // Bosses and terminals first, then the nearest; equal distances keep the fight's own order.
    std::stable_sort(targets.begin(), targets.end(), [](const StrikeTarget &a, const StrikeTarget &b) {
        return a.first != b.first ? a.first : a.distance < b.distance;
    });
    std::stable_sort(chain.begin(), chain.end(),
                     [](const StrikeTarget &a, const StrikeTarget &b) { return a.distance < b.distance; });
    // Chained enemies go last, so hits reach them only once those within reach have fallen.
    targets.insert(targets.end(), chain.begin(), chain.end());

    const std::string element = t.plan.element.empty() ? std::string("physical") : t.plan.element;
    const int64_t hits = std::max<int64_t>(1, t.plan.hits);
    // The sum of the hit multipliers, used to split the boss budget. Five hits with a finisher of
    // 2 weigh 6: four hits take a sixth each and the last takes two sixths.
    const double weight = double(hits - 1) + t.finisher;
    const HeroStats &stats = game.fight().fight_stats();
    const double bonus = stats.familiar_strike_bonus;
    // Attack 200 at 150 percent with a bonus of 0.1 gives 200 * 1.5 * 1.1 = 330.
    const double per_hit = stats.attack * t.plan.percent / 100.0 * (1.0 + bonus);
    const double share = boss_share(c, game.state());
    const ContentDB *db = game.data().get();

    // The cooldown starts before the first hit, so a receiver of a hit cannot strike again.
    game.combat().familiar_cd = c.cooldown;
    // If a hit leads to a new combat, the generation changes and the loop stops, so leftover hits
    // do not fall on the new fight.
    const int64_t generation = game.combat_generation();
    int64_t landed = 0;
    double total = 0.0;
    std::vector<FamiliarStrikeEvent::Struck> points;
    points.reserve(size_t(hits));
    // Only moves forward: hits stay on one enemy until it is dead or gone, then pass to the next.
    size_t at = 0;
    for (int64_t i = 0; i < hits && game.combat_generation() == generation; ++i) {
        Enemy *target = nullptr;
        for (; at < targets.size(); ++at) {
            target = game.fight().enemy_by_uid(targets[at].uid);
            if (target && target->alive())
                break;
            // Cleared so that running off the end of the list leaves null, not a dead enemy.
            target = nullptr;
        }
        if (!target)
            break;
        const double multiplier = i == hits - 1 ? t.finisher : 1.0;
        const double delay = hit_gap(hits) * double(i);
        // Copied before the damage, so the events below do not depend on the enemy still being
        // there.
        const std::string uid = target->uid;
        const Point position = target->position;
        if (strike_challenge_boss(game.combat(), *target)) {
            // A fixed share of the boss's health, not the hero's attack: no miss, critical or resistance.
            const double budget = target->max_hp * share * (1.0 + 0.1 * bonus);
            // Without a content database the elements have no effect.
            const double relation =
                db ? element_affinity::multiplier(*db, Value(element),
                                                  Value(element_affinity::defender_element(*db, *target)))
                   : 1.0;
            // Capped at the remaining health, so the ledger and total count only health really
            // taken.
            const double amount =
                std::min(target->hp, std::max(0.0, budget * multiplier / weight * relation));
            target->hp = std::max(0.0, target->hp - amount);
            game.ledger("familiar", amount, *target);
            total += amount;
            combat_events::EnemyHit hit;
            hit.display_delay = delay;
            hit.amount = amount;
            hit.target_uid = uid;
            hit.position = position;
            hit.element = element;
            game.emit_combat(combat_events::enemy_hit(std::move(hit)));
        } else {
            // Ordinary damage takes its delay from the game, so it is set just around the call;
            // the boss branch puts it in the event.
            game.set_hit_display_delay(delay);
            total += game.fight().damage_enemy(*target, per_hit * multiplier, element, true, false);
            game.set_hit_display_delay(0.0);
        }
        ++landed;
        points.push_back({uid, position});
    }
    const Dict extra{{"hits", landed}, {"damage", total}};
    game.emit_combat(
        combat_events::familiar_strike(landed, element, total, t.finisher > 1.0, std::move(points)));
    return game.result(true, "", extra);
}

void tick(GameState &game, double dt) {
    const Content &c = doc(game);
    if (strike_plan(c, game.state()).empty())
        return;
    std::optional<double> &cd = game.combat().familiar_cd;
    // Runs down even with automatic skills off, so a manual strike still becomes ready.
    cd = std::max(0.0, cd.value_or(c.cooldown) - dt);
    if (!json::flag(game.state(), "auto_skills"))
        return;
    if (*cd <= 0.0 && game.combat().phase() == FightPhase::Fighting) {
        const Dict result = strike(game);
        // Only distance fails an automatic strike: look again a second later.
        if (!json::flag(result, "ok"))
            game.combat().familiar_cd = 1.0;
    }
}

// Charge built up before the boss is lost: the first strike waits a full cooldown.
void on_boss_start(GameState &game) {
    const Content &c = doc(game);
    if (!strike_plan(c, game.state()).empty())
        game.combat().familiar_cd = c.cooldown;
}

} // namespace familiars
