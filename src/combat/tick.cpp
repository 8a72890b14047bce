// The fixed-step simulation tick of a game state: the clocks that run whatever the fight does, the
// restart after a finished stage, then the fight itself in a fixed order. The features' steps come
// in through the fight's payouts (combat/fight_payouts.h), in the order the composition root lists them.

#include "base/format.h"
#include "combat/boss_knockback.h"
#include "combat/catalogue_skill_runtime.h"
#include "combat/fight_payouts.h"
#include "combat/game_fight.h"
#include "combat/proto_perf.h"
#include "combat/spawn_template.h"
#include "combat/step_timers.h"
#include "game/content_db.h"
#include "game/game_economy.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "save/game_saver.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns the caller's elapsed time into one bounded step and spends it on saves, play clocks and,
// while a fight runs, the shared combat record. The phase decides how far a step gets: a pending
// reward stops it before the clocks, a pause after them, and a finished stage, the arena, the
// hero's death beat, a boss intro and travel each take the step over and return early. A full step
// runs timers, spawns, hero, enemies, boss, skills and removal, and then asks whether the field is
// clear or the time is up. Later stages rely on what earlier ones left, so the order matters.
constexpr double LONGEST_STEP = 0.25;

// Entries that hold no number are left as they are. Values are changed in place and no key is
// added or removed, so the loop over the table stays valid.
void count_down(Dict &timers, double dt) {
    for (auto &[key, value] : timers)
        if (auto left = json::number_of(value)) {
            // A real is written in place; any other number becomes one.
            const double next = step_timers::run_down(*left, dt);
            if (double *held = value.if_double())
                *held = next;
            else
                value = next;
        }
}

// A number of the saved state that every step moves, looked for first where it stood last step
// (the hint is checked, so it is only ever a shortcut); its value set to `change(old)`, the old value
// being 0 when it is missing or not a number.
template <class Change> void move_number(SavedState &state, std::string_view key, Change change) {
    // Each caller's lambda has its own type, so each call site gets its own instantiation and its
    // own hint; the two keys moved per step do not overwrite each other's position.
    thread_local size_t at = 0;
    if (Value *v = state.find_kept(key, at)) {
        *v = change(json::number_of(*v).value_or(0.0));
        return;
    }
    // A missing key is created here, so the next step can find it: session_seconds starts at dt,
    // forge_timer at 0.
    state[key] = change(0.0);
}

} // namespace

// The save thread is polled before any early return, so a finished save is noticed even with an
// empty state or a pending reward. Negative time counts as 0, a two-second hitch as 0.25, and an
// infinite delta as 0 rather than the longest step.
void GameFight::tick(double delta) {
    proto_perf::tick_begin(game_->tick_profiler());
    game_->saver().poll_save_thread();
    if (game_->state().empty() || combat().phase() == FightPhase::RewardPending)
        return;
    // A clamp alone would let NaN through.
    const double dt = std::isfinite(delta) ? std::clamp(delta, 0.0, LONGEST_STEP) : 0.0;

    const TickPayouts &pay = shipped_fight_payouts().tick;
    move_number(game_->state(), "session_seconds", [dt](double held) { return held + dt; });
    const double unix_now = server_time::unix_now(*game_);
    for (const ClockStep &step : pay.clocks)
        step.run(game_->state(), dt, unix_now);
    // Quest time is paid out in the amounts take_quest_seconds hands over, not on each step, and
    // the offers are polled at that same slower pace.
    if (const double whole = take_quest_seconds(dt); whole > 0.0) {
        pay.count_quest(*game_, "play_seconds", json::saturate_int64(whole));
        _offers_poll();
    }
    move_number(game_->state(), "forge_timer", [dt](double held) { return std::max(0.0, held - dt); });
    game_->saver().advance_save_timers(dt);
    proto_perf::tick_lap(game_->tick_profiler(), "head");

    // A pause stops the fight but not the clocks, quest seconds, forge timer and save timers
    // above.
    if (combat().paused)
        return;

    // This copy serves the branches down to the Fighting check; later tests ask combat() again,
    // because the steps between can change the phase.
    const FightPhase phase = combat().phase();
    if (phase == FightPhase::Won || phase == FightPhase::Failed) {
        combat().restart_timer -= dt;
        if (step_timers::running(combat().restart_timer))
            return;
        const int64_t stage = combat().stage;
        // The selected stage is the default choice. After a win on stage 7 with auto_progress set,
        // next is 8, or 7 if that is the last stage; after a failure on 7 it is 7 again, whatever
        // is selected.
        int64_t next = json::whole(game_->state(), "selected_stage", 1);
        if (phase == FightPhase::Won && json::flag(game_->state(), "auto_progress"))
            next = std::min<int64_t>(stage + 1, game_->data() ? game_->data()->max_stage() : stage);
        if (phase == FightPhase::Failed)
            next = stage;
        // A finished trial overrides all the choices above and returns to the stage it was fought
        // from. The flag is cleared at once so that it counts for one restart.
        if (combat().trial_done) {
            next = stage;
            combat().trial_done = false;
        }
        // A refused restart is tried again every step; its message is shown once, not every step.
        const std::string refusal = _stage_start_refusal(next);
        if (refusal.empty()) {
            begin_stage(next);
        } else if (restart_refusal_is_new(refusal)) {
            game_->event().emit(refusal);
        }
        game_->recalculate();
        return;
    }
    if (phase != FightPhase::Fighting)
        return;
    // The arena step replaces the rest of the tick, so none of the regeneration, cooldowns, spawns
    // or time limit below applies there.
    if (combat().mode == FightMode::Arena) {
        pay.arena(*game_, dt);
        return;
    }
    // While the beat runs the rest of the fight stands still: no enemy acts and no timer below
    // moves. The stage is failed when the beat runs out, and the beat is emptied first so that it
    // cannot end the stage twice.
    if (combat().hero_death_beat) {
        *combat().hero_death_beat -= dt;
        combat().hero_action = HeroAction::Death;
        if (step_timers::ran_out(*combat().hero_death_beat)) {
            combat().hero_death_beat.reset();
            game_->finish_stage(false, "", "hero_death");
            combat().death_beat_shown = false;
        }
        return;
    }
    game_->economy().tick_build_check();
    proto_perf::tick_lap(game_->tick_profiler(), "build_check");

    combat().elapsed += dt;
    for (const TickStep &step : pay.fighting)
        step.run(*game_, dt);
    proto_perf::tick_lap(game_->tick_profiler(), "lanterns");
    if (combat().mode == FightMode::Field)
        combat().field_elapsed += dt;
    // start_terminal sets this clock to zero; the time limit at the end of the tick is measured
    // against it.
    if (combat().encounter_phase() == EncounterPhase::Terminal)
        combat().terminal_elapsed += dt;
    combat().leech_window += dt;
    if (combat().leech_window >= 1.0) {
        // The remainder is carried over so that windows do not drift: 0.98 plus a step of 0.05
        // leaves 0.03, not 0.
        combat().leech_window = std::fmod(combat().leech_window, 1.0);
        combat().leech_used = 0.0;
    }

    // Idle is the default for each step; whatever moves or strikes further down overwrites it.
    combat().hero_action = HeroAction::Idle;
    const double focus_max = mana_max();
    // The test keeps a value already above its maximum from being cut down by the refill; the same
    // holds for health below.
    if (combat().focus < focus_max)
        combat().focus = std::min(focus_max, combat().focus + fight_stats().focus_regen * dt);
    const double health = hero_health_stat();
    if (combat().hero_hp < health)
        combat().hero_hp = std::min(health, combat().hero_hp + fight_stats().inscription_hp_regen * dt);
    combat().shield_time = step_timers::run_down(combat().shield_time, dt);
    if (combat().shield_time <= 0.0)
        combat().shield = 0.0;

    // Three separate tables are run down: the fight's skill cooldowns, the game's own bank of
    // them, and the items.
    count_down(combat().skills_cooldown, dt);
    count_down(game_->skill_cd_bank(), dt);
    count_down(combat().item_cooldowns, dt);
    _tick_debuffs(dt);
    proto_perf::tick_lap(game_->tick_profiler(), "timers");
    // The steps above are handed the whole game and may have ended the fight; the rest must not
    // run on a finished one.
    if (combat().phase() != FightPhase::Fighting)
        return;

    if (combat().hero_hp <= 0.0) {
        _hero_fell();
        return;
    }
    // The intro holds back spawns, hero and enemies, but the timers above have already moved for
    // this step.
    if (boss_intro_active()) {
        _boss_intro_tick(dt);
        return;
    }
    if (combat().encounter_phase() == EncounterPhase::Travel) {
        combat().attack_timer = step_timers::run_down(combat().attack_timer, dt);
        catalogue_skill_runtime::travel_tick(*game_, dt);
        // The skills' travel step can leave the Travel phase; walking on after that would
        // overwrite the new phase's position and action.
        if (combat().encounter_phase() == EncounterPhase::Travel)
            _travel_tick(dt);
        return;
    }
    // Spawning comes before the hero's turn, so an enemy that enters now can be targeted in the
    // same step.
    _spawn_tick(dt);
    proto_perf::tick_lap(game_->tick_profiler(), "spawn");
    // While the knockback reports that it is running, it takes the place of the hero's turn.
    if (!boss_knockback::tick(*game_, dt))
        _hero_tick(dt);
    proto_perf::tick_lap(game_->tick_profiler(), "hero");
    _enemy_tick(dt);
    _boss_tick(dt);
    proto_perf::tick_lap(game_->tick_profiler(), "enemy_minion_boss");
    catalogue_skill_runtime::tick(*game_, dt);
    proto_perf::tick_lap(game_->tick_profiler(), "skills");
    for (const TickStep &step : pay.after_skills)
        step.run(*game_, dt);
    proto_perf::tick_lap(game_->tick_profiler(), "familiar_beast");
    // Asked before the dead are removed and the field is tested for being clear: if the hero and
    // the last enemy drop in one step, the hero's fall decides.
    if (combat().hero_hp <= 0.0) {
        _hero_fell();
        return;
    }
    // These steps still find the slain in the enemy list; those after _remove_dead do not.
    for (const TickStep &step : pay.before_removal)
        step.run(*game_, dt);
    proto_perf::tick_lap(game_->tick_profiler(), "pre_remove");
    _remove_dead();
    proto_perf::tick_lap(game_->tick_profiler(), "remove_dead");
    for (const TickStep &step : pay.after_removal)
        step.run(*game_, dt);

    // An empty field is not enough, since foes may still be waiting in the queue.
    if (combat().enemies.empty() && spawn_queue().empty()) {
        if (combat().encounter_phase() == EncounterPhase::Terminal) {
            if (combat().terminal_kills <= 0)
                game_->finish_stage(false, "The challenge could not start.", "no_terminal_kill");
            else
                game_->finish_stage(true);
            return;
        }
        // The pause between two field cycles. Once it has run out the same stage begins again; if
        // that is refused, the hero walks on instead.
        if (combat().field_clear_beat > 0.0) {
            combat().field_clear_beat -= dt;
            combat().hero_action = HeroAction::Idle;
            if (step_timers::running(combat().field_clear_beat))
                return;
            combat().field_clear_beat = 0.0;
            const Dict started = begin_stage(combat().stage);
            if (!json::flag(started, "ok"))
                _start_travel(GameState::FIELD_CLEAR_WALK);
            proto_perf::tick_lap(game_->tick_profiler(), "cycle_restart");
            return;
        }
        const StageRecord held = combat_stage();
        const Dict &stage = *held;
        // wave counts the waves already begun. With three waves, 2 means one is left; at 3 the
        // walk takes the terminal's own distance.
        if (combat().wave < int64_t(json::list(stage, "waves").size()))
            _start_travel(GameState::WAVE_TRAVEL_DISTANCE);
        else
            _start_travel(json::num(json::rec(stage, "terminal"), "travel_distance", 0.0));
    }

    // Placed after the clear test, which returns in the terminal phase, so a kill on the very last
    // step wins over the time limit.
    if (combat().encounter_phase() != EncounterPhase::Terminal || combat().phase() != FightPhase::Fighting)
        return;
    const bool limited = _spawn_template().boss_terminal || is_trial_of_strength(combat().mode);
    // Steps of a thirtieth add up a hair short of a long limit (1,800 of them make 59.99999999999915
    // s): the step that lands on the limit reaches it.
    if (limited && step_timers::reached(combat().terminal_elapsed, game_->stage_boss_time_limit()))
        game_->finish_stage(false, "Boss time limit reached. Upgrade your gear and try again.",
                            "boss_timeout");
}

// The signature joins level, highest stage and promotion rank, such as 12:30:2. The costlier offer
// check runs when offers_moved accepts it, and a save follows if the check returned something and
// auto-save is on.
void GameFight::_offers_poll() {
    if (game_->state().empty())
        return;
    const TickPayouts &pay = shipped_fight_payouts().tick;
    const std::string sig =
        fill("%d:%d:%d", {json::whole(game_->state(), "level", 1),
                          json::whole(game_->state(), "highest_stage", 0), pay.promotion_rank(*game_)});
    if (!offers_moved(sig))
        return;
    if (!pay.check_offers(*game_).empty() && game_->auto_save_enabled())
        game_->saver().commit_save();
}
