// Hero normal attacks and enemy strikes: the hero's timed swing with its one contact moment, the
// enemies' windups, channels and strikes, and the removal of the dead at the end of the step.

#include "base/format.h"
#include "combat/catalogue_skill_runtime.h"
#include "combat/combat_events.h"
#include "combat/game_fight.h"
#include "combat/proto_perf.h"
#include "combat/step_timers.h"
#include "combat/strike_hooks.h"
#include "combat/supplemental_skill_runtime.h"
#include "game/content_db.h"
#include "game/game_economy.h"
#include "game/game_state.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Float steps must not miss a contact or an end that falls exactly on a step.
constexpr double SWING_SLACK = 0.0000001;
// Share of the hero's element power that a staff swing adds as a second hit.
constexpr double STAFF_STRIKE_SHARE = 0.45;
constexpr double AXE_SPLASH_SHARE = 0.4;
// Replaces the splash share when the hero has the axe_spill item effect; the two are not added.
constexpr double AXE_SPILL_SHARE = 0.65;
constexpr double DEFAULT_CHANNEL_SECONDS = 1.2;
constexpr double DEFAULT_CONTACT_RATIO = 0.5;

// The combo index counts from 1, so the third swing reads ratios[2]. A missing, non-numeric or
// non-finite entry gives the middle of the swing; other values are clamped to 0..1, which keeps
// the contact inside the swing.
double contact_ratio_of(const Dict &profiles, int64_t combo_index) {
    const List &ratios = json::list(profiles, "fallback_contact_ratios");
    const size_t at = size_t(std::max<int64_t>(0, combo_index - 1));
    if (at >= ratios.size())
        return DEFAULT_CONTACT_RATIO;
    const auto ratio = json::number_of(ratios[at]);
    return ratio && std::isfinite(*ratio) ? std::clamp(*ratio, 0.0, 1.0) : DEFAULT_CONTACT_RATIO;
}

bool is_ranged(const Enemy &e) {
    // A combat role, when set, overrides the enemy's type.
    return e.combat_role.value_or(e.type) == EnemyKind::Ranged;
}

} // namespace

Dict GameFight::_normal_action_payload(const NormalAction &action) const {
    return combat_events::normal_action_payload(action, combat().hero_position);
}

void GameFight::cancel_normal_action(std::string_view reason) {
    if (!combat().normal_action)
        return;
    // The action leaves the record before the event goes out, so a receiver finds no swing in
    // progress and cannot cancel the same one twice.
    const NormalAction action = std::move(*combat().normal_action);
    combat().normal_action.reset();
    // A swing lost to its target may start again at once; every other cancel keeps the cooldown.
    if (reason == "target_invalid" && !action.contact_fired)
        combat().attack_timer = 0.0;
    game_->emit_combat(combat_events::normal_attack_cancel(action, combat().hero_position, reason));
}

double GameFight::hero_reach() const {
    return fight_stats().weapon_type == "staff" ? GameState::HERO_STAFF_REACH : GameState::HERO_MELEE_REACH;
}

double GameFight::_normal_target_distance(const Enemy &target, double hero_x) const {
    // Measured to the target's front edge: a target at 200 with a frontage of 30 is 80 away from a
    // hero at 90. Overlap counts as 0.
    return std::max(0.0, std::abs(target.position.x - hero_x) - target.contact_frontage);
}

// The pointer points into the enemy list and holds only until that list grows, shrinks or is
// replaced.
Enemy *GameFight::enemy_by_uid(std::string_view uid) {
    for (Enemy &e : combat().enemies)
        if (e.uid == uid)
            return &e;
    return nullptr;
}

// Advances the running swing first. When none is left, the hero walks into reach or, once the
// cooldown has run out, starts the next swing. A swing that ends in this step can therefore be
// followed by a new one in the same step.
void GameFight::_hero_tick(double dt) {
    combat().attack_timer -= dt;
    const int64_t generation = combat_generation();
    _advance_normal_action(dt);
    if (generation != combat_generation())
        return;
    if (combat().normal_action) {
        combat().hero_action = HeroAction::Attack;
        return;
    }
    Enemy *target = this->target();
    if (!target)
        return;
    const double reach = hero_reach();
    const double hero_x = combat().hero_position.x;
    if (_normal_target_distance(*target, hero_x) > reach + GameState::REACH_EPSILON) {
        const double speed = GameState::HERO_WALK_SPEED * supplemental_skill_runtime::move_multiplier(*game_);
        // The smaller value stops the hero exactly at his reach: with a target at 400, a frontage
        // of 30 and a reach of 60 he halts at 310, even if a full step would carry him to 315.
        move_hero_right(std::min(target->position.x - target->contact_frontage - reach, hero_x + speed * dt));
        combat().hero_action = HeroAction::Move;
        return;
    }
    if (step_timers::running(combat().attack_timer))
        return;
    NormalAction action;
    action.uid = fill("normal_%d", {next_attack_sequence()});
    action.target_uid = target->uid;
    // The floor of 0.01 prevents a division by zero and limits a swing to 100 seconds; a speed of
    // 2 gives half a second.
    action.duration = 1.0 / std::max(0.01, supplemental_skill_runtime::attack_speed(*game_));
    // Cycles 1, 2, 3, 1 as normal_hits grows. The count rises at contact, so a swing cancelled
    // before it repeats its place in the combo.
    action.combo_index = combat().normal_hits % 3 + 1;
    action.contact_ratio = contact_ratio_of(game_->_normal_profiles, action.combo_index);
    action.weapon_type = fight_stats().weapon_type;
    action.reach = reach;
    action.stage = combat().stage;
    action.wave = combat().wave;
    // The cooldown equals the swing's length, so both run out together.
    combat().attack_timer = action.duration;
    combat().hero_action = HeroAction::Attack;
    combat().normal_action = action;
    // Sent last, because a receiver may cancel the swing or replace the fight; nothing is read
    // after it.
    game_->emit_combat(combat_events::normal_attack_start(action, combat().hero_position));
}

void GameFight::_advance_normal_action(double dt) {
    if (!combat().normal_action)
        return;
    {
        const NormalAction &action = *combat().normal_action;
        // The swing belongs to the stage and wave it started in. The negated comparison also ends
        // it when the hero's health is not a number.
        if (!(combat().hero_hp > 0.0) || combat().phase() != FightPhase::Fighting ||
            action.stage != combat().stage || action.wave != combat().wave)
            return cancel_normal_action("encounter_ended");
        const Enemy *target = enemy_by_uid(action.target_uid);
        // After a killing contact the target is gone by a later step, so the rest of that swing is
        // cancelled here; it has already landed, so the cooldown stays.
        if (!target || !target->alive())
            return cancel_normal_action("target_invalid");
    }
    NormalAction &action = *combat().normal_action;
    // One long step can pass both the contact and the end: with a duration of 0.5 and a ratio of
    // 0.5, going from age 0.2 to 0.5 fires the contact and then ends the swing.
    action.age = std::min(action.duration, action.age + dt);
    const std::string uid = action.uid;
    const int64_t generation = combat_generation();
    // Whether this swing still runs after a call that may have ended it or the fight.
    auto still_running = [&] {
        return generation == combat_generation() && combat().normal_action &&
               combat().normal_action->uid == uid;
    };

    if (!action.contact_fired && action.age + SWING_SLACK >= action.duration * action.contact_ratio) {
        Enemy *target = enemy_by_uid(action.target_uid);
        // A weapon changed during the swing can only shorten it.
        const double contact_reach = std::min(action.reach, hero_reach());
        if (!target || !target->alive() ||
            _normal_target_distance(*target, combat().hero_position.x) >
                contact_reach + GameState::REACH_EPSILON)
            return cancel_normal_action("target_invalid");
        // Set before any damage is dealt, so the contact cannot fire twice and a cancel from
        // inside the hit keeps the cooldown.
        action.contact_fired = true;
        action.contact_weapon_type = fight_stats().weapon_type;
        const StrikeHooks &hooks = shipped_strike_hooks();
        const std::string collection_weapon = hooks.collection_weapon(*game_);
        // The prefix tells which of the two weapon sources was in use at contact; a collection
        // weapon takes precedence over the equipped one.
        action.contact_weapon_owner =
            collection_weapon.empty()
                ? "legacy:" + json::text(json::rec(game_->state(), "equipped"), "weapon")
                : "collection:" + collection_weapon;
        _normal_attack(*target, uid, contact_reach);
        if (!still_running())
            return;
        // Each step may end the swing or the fight, so the check follows every one and the rest
        // are dropped when it fails.
        for (const SwingContact &step : hooks.swing_contacts) {
            step.run(*game_, uid);
            if (!still_running())
                return;
        }
        game_->emit_combat(
            combat_events::normal_attack_contact(*combat().normal_action, combat().hero_position));
        if (!still_running())
            return;
    }
    if (combat().normal_action->age + SWING_SLACK >= combat().normal_action->duration) {
        const NormalAction done = std::move(*combat().normal_action);
        combat().normal_action.reset();
        game_->emit_combat(combat_events::normal_attack_end(done, combat().hero_position));
    }
}

void GameFight::_normal_attack(Enemy &target, std::string_view normal_action_uid, double committed_reach) {
    const std::string uid(normal_action_uid);
    // Copied because damage may change the enemy list, after which the reference to the target can
    // no longer be used.
    const std::string target_uid = target.uid;
    const int64_t generation = combat_generation();
    const std::string &weapon = fight_stats().weapon_type;
    static const Dict no_rows;
    const Dict &rows = game_->data() ? json::rec(game_->data()->balance, "weapon_types") : no_rows;
    // A weapon without a row uses the sword's row; if that is missing too, the coefficient is 1
    // and the hit equals the hero's attack.
    const Dict *row = &json::rec(rows, weapon);
    if (row->empty())
        row = &json::rec(rows, "sword");
    const double raw = fight_stats().attack * json::num(*row, "physical_coeff", 1.0);

    double primary = damage_enemy(target, raw, "physical", true, true, true, uid);
    if (generation != combat_generation())
        return;
    if (weapon == "staff") {
        const bool emanet =
            game_->data() && game_->data()->root_id(json::text(game_->state(), "class_id")) == "class_emanet";
        // The target is looked up again after the first hit. The second can be critical but does
        // not steal life, and the health it takes is added to the primary total.
        if (Enemy *again = enemy_by_uid(target_uid))
            primary += damage_enemy(*again, fight_stats().element_power * STAFF_STRIKE_SHARE,
                                    emanet ? "dark" : "fire", true, false, true, uid);
        if (generation != combat_generation())
            return;
    }
    // Counts the swing whatever health it took, so the combo moves on even after a hit for
    // nothing.
    combat().normal_hits += 1;
    catalogue_skill_runtime::on_basic_attack(*game_);
    if (generation != combat_generation())
        return;
    if (weapon == "axe") {
        const double hero_x = combat().hero_position.x;
        // The first other living enemy within reach, in list order, takes the splash. The loop
        // stops right after that hit, because the damage may have changed the list it walks. A raw
        // blow of 100 passes on 40, or 65 with the item effect.
        for (Enemy &other : combat().enemies) {
            if (other.uid == target_uid || !other.alive() ||
                _normal_target_distance(other, hero_x) > committed_reach + GameState::REACH_EPSILON)
                continue;
            const double share =
                game_->economy().has_item_effect("axe_spill") ? AXE_SPILL_SHARE : AXE_SPLASH_SHARE;
            damage_enemy(other, raw * share, "physical", false, true, true, uid);
            break;
        }
        if (generation != combat_generation())
            return;
    }
    for (const SwingLanded &step : shipped_strike_hooks().swings_landed) {
        // Checked before each step, so a hook that replaces the fight or removes the target stops
        // the ones after it.
        Enemy *again = generation == combat_generation() ? enemy_by_uid(target_uid) : nullptr;
        if (!again)
            return;
        step.run(*game_, *again, uid, primary);
    }
}

// Takes each living enemy through its timers, the hook steps and then its attack cycle: wait, wind
// up or channel, strike. Calls that may emit are followed by a generation check, since a replaced
// fight makes both the index and the pointer meaningless.
void GameFight::_enemy_tick(double dt) {
    const int64_t generation = combat_generation();
    const StrikeHooks &hooks = shipped_strike_hooks();
    const auto hero_x = [this] { return combat().hero_position.x; };
    for (size_t i = 0; i < combat().enemies.size(); ++i) {
        if (!combat().enemies[i].alive())
            continue;
        const std::string uid = combat().enemies[i].uid;
        // After a call that may emit, the list may have moved: find the enemy again.
        auto find = [&]() -> Enemy * {
            if (i < combat().enemies.size() && combat().enemies[i].uid == uid)
                return &combat().enemies[i];
            for (size_t j = 0; j < combat().enemies.size(); ++j)
                if (combat().enemies[j].uid == uid) {
                    i = j;
                    return &combat().enemies[j];
                }
            return nullptr;
        };
        Enemy *e = &combat().enemies[i];
        e->action = EnemyAction::Idle;
        // Stagger and slow run on the plain step, before the clock hooks, so they wear off even
        // while the enemy is kept from acting.
        e->stagger = step_timers::run_down(e->stagger, dt);
        e->slow_time = step_timers::run_down(e->slow_time, dt);
        if (e->slow_time <= 0.0)
            e->slow = 0.0;
        for (const EnemyStep &step : hooks.enemy_steps) {
            step.run(*game_, *e, dt);
            if (generation != combat_generation())
                return;
            if (!(e = find()) || !e->alive())
                break;
        }
        if (!e || !e->alive())
            continue;
        e->guard_time = step_timers::run_down(e->guard_time, dt);
        e->enrage_time = step_timers::run_down(e->enrage_time, dt);
        if (e->vuln_time)
            *e->vuln_time = step_timers::run_down(*e->vuln_time, dt);

        double ai = dt;
        // The clocks are chained, each receiving the time the one before it left. A result of
        // zero, below zero or not a number stops the enemy's attack cycle for this step.
        for (const EnemyClock &clock : hooks.enemy_clocks)
            ai = clock.delta(*game_, *e, ai);
        if (!(ai > 0.0))
            continue;
        if (e->stagger > 0.0 || (e->boss && combat().boss_telegraph.active))
            continue;
        const bool ranged = is_ranged(*e);
        // A ranged enemy measures to its own position, a melee enemy from its front edge.
        const double distance =
            ranged ? std::abs(e->position.x - hero_x()) : _normal_target_distance(*e, hero_x());
        // Out of reach, its clocks stand still until the hero comes back.
        if (distance > (ranged ? GameState::ENEMY_RANGED_REACH : GameState::HERO_MELEE_REACH) +
                           GameState::ENEMY_REACH_SLACK)
            continue;

        if (e->channel > 0.0) {
            e->channel = step_timers::run_down(e->channel, ai);
            e->action = EnemyAction::Cast;
            if (e->channel > 0.0)
                continue;
            // Attack and debuff are copied first, because hitting the hero may move the list and
            // leave the pointer stale.
            const double attack = e->attack;
            const std::optional<EnemyDebuff> debuff = e->channel_debuff;
            // With an attack of 100, an enrage bonus of 0.5 and a debuff coefficient of 0.2, the
            // hit is 150 and the debuff is applied with 20.
            damage_hero(e->enrage_time > 0.0 ? attack * (1.0 + e->enrage_bonus) : attack, e);
            if (generation != combat_generation())
                return;
            // Its strength follows the enemy's own attack, never the enrage bonus.
            if (debuff)
                _apply_hero_debuff(debuff->kind, debuff->dot_coefficient * attack, debuff->duration);
            if (generation != combat_generation())
                return;
            // Called for its effect on the index: if the enemy has moved in the list, the loop
            // goes on from its new place.
            find();
            continue;
        }
        if (e->windup) {
            *e->windup -= ai;
            e->action = EnemyAction::Attack;
            if (step_timers::running(*e->windup))
                continue;
            e->windup.reset();
            _enemy_melee_strike(*e);
            if (generation != combat_generation())
                return;
            find();
            continue;
        }
        // Slow stretches only the wait between attacks: at 0.3 a step of 0.1 counts as 0.07. A
        // windup or channel already begun is not slowed.
        e->attack_timer -= ai * (1.0 - e->slow);
        if (step_timers::running(e->attack_timer))
            continue;
        // The timer stands still during the windup or channel that follows, since those branches
        // leave the loop body earlier. An interval of 2 with a channel of 1.2 puts attacks about
        // 3.2 seconds apart.
        e->attack_timer = e->interval;
        if (ranged) {
            e->channel = e->channel_seconds > 0.0 ? e->channel_seconds : DEFAULT_CHANNEL_SECONDS;
            e->action = EnemyAction::Cast;
            continue;
        }
        e->windup = GameState::BOSS_ATTACK_WINDUP;
        e->action = EnemyAction::Attack;
        game_->emit_combat(combat_events::enemy_attack_start(uid, GameState::BOSS_ATTACK_WINDUP));
        if (generation != combat_generation())
            return;
        find();
    }
}

void GameFight::_enemy_melee_strike(Enemy &enemy) {
    const std::string uid = enemy.uid;
    const double attack = enemy.attack;
    const int64_t generation = combat_generation();
    damage_hero(enemy.enrage_time > 0.0 ? attack * (1.0 + enemy.enrage_bonus) : attack, &enemy);
    if (generation != combat_generation())
        return;
    Enemy *striker = enemy_by_uid(uid);
    if (!striker)
        return;
    striker->basic_hit_count += 1;
    const std::optional<EnemyDebuff> &debuff = striker->basic_hit_debuff;
    // With every_hits at 3 the debuff lands on hits 3, 6 and 9. The test for a positive value
    // comes first because a remainder by zero is undefined.
    if (debuff && debuff->every_hits > 0 && striker->basic_hit_count % debuff->every_hits == 0) {
        // A copy, since applying the debuff may emit and move the enemy that holds the original.
        const EnemyDebuff put_on = *debuff;
        _apply_hero_debuff(put_on.kind, put_on.dot_coefficient * attack, put_on.duration);
    }
}

void GameFight::_hold_boss_for_show() {
    // Applies to a trial of strength in its terminal phase, and only until the minimum showing
    // time has passed.
    if (combat().encounter_phase() != EncounterPhase::Terminal || !is_trial_of_strength(combat().mode) ||
        combat().terminal_elapsed >= GameState::BOSS_MIN_SHOWN)
        return;
    const bool crowd = combat().enemies.size() > 1;
    const double hero_x = combat().hero_position.x;
    for (Enemy &e : combat().enemies) {
        if (e.layers || e.alive() || !(e.boss || e.terminal))
            continue;
        // A lone guardian or a boss in front of the hero: the fight does not end before it is seen.
        if ((crowd && !e.boss) || e.position.x + e.contact_frontage < hero_x)
            continue;
        // One point of health, or the full maximum if that is lower, makes the enemy count as
        // alive again for the removal that follows.
        e.hp = std::min(1.0, e.max_hp);
        e.held_for_show = true;
    }
}

void GameFight::_remove_dead() {
    // Must run before the dead are looked for, or the held boss would be removed in this step.
    _hold_boss_for_show();
    std::vector<Enemy> &enemies = combat().enemies;
    // Most steps nobody dies: the list stands as it is.
    const auto falls = [](const Enemy &e) { return !e.alive(); };
    if (std::none_of(enemies.begin(), enemies.end(), falls))
        return;
    // The dead move to a local list before they are settled. Receivers then find only the living
    // in the fight, and the references used below survive a replaced record.
    std::vector<Enemy> dead;
    auto keep =
        std::stable_partition(enemies.begin(), enemies.end(), [](const Enemy &e) { return e.alive(); });
    dead.assign(std::make_move_iterator(keep), std::make_move_iterator(enemies.end()));
    enemies.erase(keep, enemies.end());
    const int64_t generation = combat_generation();
    // A kill's drop may change the build: the stats follow once, after the kills settled together,
    // and before a chest commits the cycle, which reads them.
    const auto follow_kills = [this] {
        if (release_recalculation())
            game_->recalculate();
    };
    hold_recalculation();
    for (const Enemy &enemy : dead) {
        if (enemy.is_field_chest()) {
            // Releases the hold so that a recalculation asked for by earlier kills happens before
            // the chest, then takes a new hold for the chest and the kills after it.
            follow_kills();
            hold_recalculation();
        }
        _settle_dead(enemy);
        // The rest belonged to a fight that a receiver has replaced.
        if (generation != combat_generation())
            break;
    }
    // Also reached after the early break, so the hold does not outlast this call.
    follow_kills();
}

// A broken field chest completes the field cycle instead of counting as a kill.
void GameFight::_settle_dead(const Enemy &enemy) {
    const int64_t generation = combat_generation();
    const bool field = combat().mode == FightMode::Field;
    if (field && enemy.is_field_chest()) {
        commit_field_cycle(&enemy);
        return;
    }
    if (field) {
        _record_field_kill(enemy);
        // The kill was recorded, but recording it replaced the fight, so the new one must not
        // receive the count or the death event.
        if (generation != combat_generation())
            return;
    }
    proto_perf::tick_lap(game_->tick_profiler(), "rd_record_tail");
    // Raised before the death event, so its receivers already see this kill in the count.
    if (enemy.boss || enemy.terminal || combat().encounter_phase() == EncounterPhase::Terminal)
        combat().terminal_kills += 1;
    game_->emit_combat(combat_events::enemy_death(enemy.uid, enemy.position));
    proto_perf::tick_lap(game_->tick_profiler(), "rd_death_event");
    if (generation != combat_generation())
        return;
    for (const FightTally &t : shipped_strike_hooks().tallies)
        t.count(*game_, "kills");
}
