// Starting a stage, leaving an encounter for the field, stopping, pausing and resuming the fight.

#include "base/format.h"
#include "combat/combat_events.h"
#include "combat/game_fight.h"
#include "combat/trial_leave.h"
#include "game/content_db.h"
#include "game/game_economy.h"
#include "game/game_state.h"
#include "save/game_saver.h"

#include <algorithm>
#include <cmath>

namespace {

// The hero's health before the stat rules give one: the health of the reset combat record.
constexpr double STAGE_FLOW_FALLBACK_HEALTH = 120.0;
constexpr double STAGE_FLOW_FALLBACK_FOCUS = 100.0;

// Entries that are not numbers are passed over, so a mixed list still answers for its numbers.
bool stage_flow_listed(const List &numbers, int64_t number) {
    return std::any_of(numbers.begin(), numbers.end(),
                       [&](const Value &v) { return json::is_number(v) && json::whole(v, -1) == number; });
}

} // namespace

// Gives the first reason that forbids the start, or an empty text when the stage may begin. The
// order matters: each check relies on the ones before it having passed.
std::string GameFight::_stage_start_refusal(int64_t number) const {
    const GameState &game = *game_;
    if (game.state().empty())
        return "Create a character first.";
    if (game.combat().phase() == FightPhase::RewardPending)
        return "Save your victory before starting another stage.";
    // One stage past the highest is open, up to the content's last: with 7 reached and 50 stages,
    // 8 is the limit. Without content the reach is at most 0, so the next check refuses every
    // number.
    const int64_t reach = std::min<int64_t>(game.data() ? game.data()->max_stage() : 0,
                                            json::whole(game.state(), "highest_stage") + 1);
    // The range is tested before the number is narrowed to `int`, and the content before it is
    // dereferenced.
    if (number < 1 || number > reach || !game.data() || !game.data()->has_stage(int(number)))
        return "This stage is still locked.";
    const std::string required =
        json::text(json::rec(*game.data()->stage(int(number)), "unlock_rule"), "requires_clear");
    if (!required.empty() &&
        !stage_flow_listed(json::list(game.state(), "first_clears"), ContentDB::stage_number(required)))
        return "Clear the previous stage first.";
    return "";
}

// The neutral stats are static, so the returned reference stays valid when the game has no stats
// yet.
const HeroStats &GameFight::fight_stats() const {
    static const HeroStats NEUTRAL;
    return game_->_stats ? *game_->_stats : NEUTRAL;
}

// Missing or non-finite health gives 120, while a negative one gives 0.
double GameFight::hero_health_stat() const {
    const double health = game_->_stats ? game_->_stats->health : STAGE_FLOW_FALLBACK_HEALTH;
    return std::isfinite(health) ? std::max(0.0, health) : STAGE_FLOW_FALLBACK_HEALTH;
}

// Missing stats give the neutral record's focus here; the fallback of 100 serves only a focus that
// is not finite.
double GameFight::mana_max() const {
    const double focus = fight_stats().mana_max;
    return std::isfinite(focus) ? std::max(0.0, focus) : STAGE_FLOW_FALLBACK_FOCUS;
}

// A refusal returns before anything is changed. After it, the stats are recalculated before health
// and focus are read from them, and `start_fight` comes before the fields of the new fight are
// filled in.
Dict GameFight::begin_stage(int64_t number) {
    const std::string refusal = _stage_start_refusal(number);
    if (!refusal.empty())
        return game_->result(false, refusal);
    game_->saver().join_reward_save();
    // A later refused restart is news again.
    forget_restart_refusal();
    // `stage` and `terminal` below refer into this record, which is read until the last line.
    const StageRecord held = game_->data()->stage(int(number));
    const Dict &stage = *held;
    game_->state()["selected_stage"] = number;
    // The build is checked once below, where the new fight's hash is taken.
    game_->recalculate(true);
    idle_combat();

    const Dict &terminal = json::rec(stage, "terminal");
    combat().start_fight();
    combat().stage = number;
    combat().region_id = json::text(stage, "region_id");
    combat().terminal_kind = terminal_kind_from(json::text(terminal, "kind"));
    // Current and maximum health come from the same stat, so the hero enters with full health.
    combat().hero_hp = hero_health_stat();
    combat().hero_max_hp = hero_health_stat();
    combat().focus = mana_max();
    combat().mode = FightMode::Field;
    _ensure_field_cycle(number);
    game_->economy().take_combat_snapshot_hash();
    game_->next_wave();

    game_->emit_combat(combat_events::stage_boundary(number, json::text(terminal, "boss_id")));
    return game_->result(true, fill("%d · %s", {number, json::text(stage, "name_en")}));
}

// Leaving a trial of strength puts the hero back in the field with a new wave, so the fight goes
// on; in other modes the fight really stops and the game is persisted. A victory whose reward is
// still pending refuses both.
Dict GameFight::stop_combat() {
    if (combat().phase() == FightPhase::RewardPending)
        return game_->result(false, "Save your victory before leaving this encounter.");
    game_->saver().join_reward_save();
    if (is_trial_of_strength(combat().mode)) {
        const TrialLeave &leave = shipped_trial_leave();
        // The attempt is taken while the trial's record still stands, before `start_fight` and the
        // clearing below. An empty one means there is no result to emit, and the plain message is
        // returned at the end.
        Dict attempt = leave.boss_attempt(*game_);
        if (!attempt.empty())
            combat().dungeon.settled = true;
        leave.abandon_hunt(*game_);
        cancel_normal_action("leave_boss");
        combat().mode = FightMode::Field;
        combat().start_fight();
        combat().enter(EncounterPhase::Wave);
        combat().terminal_started = false;
        combat().terminal_elapsed = 0.0;
        combat().boss_telegraph = {};
        combat().enemies.clear();
        spawn_queue().clear();
        combat().wave = 0;
        // The enemies already slain in this field cycle are not brought back.
        combat().field_resume_skip = json::whole(json::rec(game_->state(), "field_cycle"), "kills");

        // Leaving neither heals nor harms, although a new wave heals.
        const double kept = combat().hero_hp;
        combat().oath_content.clear();
        game_->recalculate();
        game_->next_wave();
        // With 80 health kept and a maximum of 120, the hero stays at 80 even if the wave healed
        // to 120. If the recalculated maximum is only 70, the hero gets 70.
        combat().hero_hp = std::min(kept, hero_health_stat());

        if (!attempt.empty()) {
            game_->emit_combat(combat_events::boss_attempt_result(leave.boss_event(attempt), attempt));
            return game_->result(true, "Your damage so far counts. The attack is used.");
        }
        return game_->result(true, "Returned to the field. No boss reward.");
    }
    cancel_normal_action("stop");
    combat().stop();
    combat().paused = false;
    combat().enemies.clear();
    spawn_queue().clear();
    combat().boss_telegraph = {};
    game_->saver().persist();
    return game_->result(true, "Combat stopped. Your progress is safe.");
}

Dict GameFight::pause() {
    combat().paused = true;
    return game_->result(true, "Combat paused.");
}

Dict GameFight::resume() {
    combat().paused = false;
    return game_->result(true, "Combat resumed.");
}

// Returns the earlier pause state, which the caller must hand to `release_fight`. Holds can then
// nest: the inner one gets true and leaves the fight paused, and only the outer one, holding
// false, lets it run.
bool GameFight::hold_fight() {
    const bool was_paused = combat().paused;
    combat().paused = true;
    return was_paused;
}

void GameFight::release_fight(bool was_paused) {
    combat().paused = was_paused;
}

bool GameFight::is_in_combat() const {
    return combat().phase() == FightPhase::Fighting && !combat().paused && combat().mode != FightMode::Arena;
}
