/*
 * Runs one fight on a copy of the world's state and tells how it ended, while save and load calls
 * are refused. `prepare` copies the record and opens the stage, and `tick` then moves the fight
 * while `terminal_result_` is empty. `_finish_stage` or `abandon` fills that text once. It is
 * never cleared, so one object serves one run.
 */
#include "adventure/sealed_mine_trial.h"

#include "combat/combat_events.h"
#include "combat/combat_state.h"
#include "combat/game_fight.h"
#include "game/game_economy.h"

#include <algorithm>
#include <memory>

namespace {

// Only the file system is swapped; the other services stay those of the world.
GameServices sandbox_services(const GameServices &world, FileSystem &files) {
    GameServices s = world;
    s.files = &files;
    return s;
}

Dict sandbox_refusal(const char *message) {
    Dict r;
    r["ok"] = false;
    r["message"] = message;
    return r;
}

} // namespace

// `files` is inherited from the first base, so it is built before `GameState` receives its address
// and outlives it on destruction.
SealedMineTrial::SealedMineTrial(const GameServices &services, std::shared_ptr<const ContentDB> data)
    : GameState(sandbox_services(services, files), std::move(data)) {
    set_auto_save_enabled(false);
    set_save_path("");
    set_defer_saves(false);
}

SealedMineTrial::~SealedMineTrial() = default;

Dict SealedMineTrial::prepare(const GameState &world, int64_t stage, int64_t identity) {
    set_auto_save_enabled(false);
    set_save_path("");
    set_defer_saves(false);
    take_record(world);
    run_id_ = identity;
    Dict opened = GameState::begin_stage(stage);
    // A refused start skips the adventure settings, but the copied record and the run id have
    // already been replaced.
    if (json::flag(opened, "ok")) {
        combat().mode = FightMode::Adventure;
        // Never an offline-rate sample, and no build check each step.
        economy().set_combat_snapshot_hash("");
    }
    return opened;
}

Dict SealedMineTrial::prepare_beyond_reach(const GameState &world, int64_t stage, int64_t identity) {
    std::unique_ptr<GameState> scratch = world.make_preview();
    const int64_t reached = json::whole(scratch->state().view(), "highest_stage");
    // The best stage is only ever raised: for stage 5, a hero at 3 becomes 5 and one at 12 stays
    // at 12.
    scratch->state()["highest_stage"] = std::max(reached, stage);
    Dict opened = prepare(*scratch, stage, identity);
    if (!json::flag(opened, "ok"))
        return opened;
    // This second copy overwrites the raised best stage. The recalculation and skill sync come
    // after it so that they work from the world's own record.
    take_record(world);
    recalculate();
    fight().sync_skills();
    return opened;
}

void SealedMineTrial::take_record(const GameState &world) {
    state() = world.state();
    state()["auto_progress"] = false;
    state()["offline_pending"] = Dict{};
    // A run fights every foe of its first wave: the world's unfinished field cycle is no part of it.
    state().erase("field_cycle");
}

void SealedMineTrial::tick(double delta) {
    if (terminal_result_.empty() && combat().phase() == FightPhase::Fighting)
        GameState::tick(delta);
}

void SealedMineTrial::_finish_stage(bool success, std::string_view reason,
                                    std::string_view /*failure_cause*/) {
    if (!terminal_result_.empty() || combat().phase() != FightPhase::Fighting)
        return;
    const bool foe_left = std::any_of(combat().enemies.begin(), combat().enemies.end(),
                                      [](const Enemy &e) { return e.alive(); });
    // An early success returns with the result still empty, so `tick` carries on until the foes
    // and the spawn queue are gone. A failure skips these tests and ends the run at once.
    if (success && (!combat().terminal_started || foe_left || !fight().spawn_queue().empty()))
        return;
    end_run("adventure_finished");
    terminal_result_ = success ? "won" : "failed";
    combat().finish_stage(success, 0.0);
    combat().hero_action = success ? HeroAction::Idle : HeroAction::Death;
    // The result is stored before the event goes out, so a listener that asks for
    // `terminal_result` already sees the final outcome.
    emit_combat(
        AdventureResultEvent{.run_id = run_id_, .outcome = terminal_result_, .reason = std::string(reason)});
}

void SealedMineTrial::abandon() {
    // Unlike `_finish_stage`, this does not look at the fight's phase, so a run that is not
    // fighting can be abandoned too.
    if (!terminal_result_.empty())
        return;
    end_run("adventure_abandoned");
    terminal_result_ = "abandoned";
    combat().give_up();
}

void SealedMineTrial::end_run(std::string_view reason) {
    fight().cancel_normal_action(reason);
    combat().classic_effects.clear();
}

bool SealedMineTrial::first_cast_waits() {
    return false;
}

Dict SealedMineTrial::save_game(bool /*update_clock*/) {
    return sandbox_refusal(SAVE_REFUSAL);
}

Dict SealedMineTrial::load_game(bool /*calculate_offline*/, int64_t /*now*/) {
    return sandbox_refusal(LOAD_REFUSAL);
}

bool SealedMineTrial::record_foreground_presence(int64_t /*now*/) {
    return false;
}
