// Field cycles: one pass through a stage's waves counted as kills, closed by the field chest. Every
// counted kill pays its share of the cycle's gold and experience at once and rolls the per-kill drops;
// the chest pays the rest and commits the cycle with a transaction save. The features take their
// shares through the fight's payouts (combat/fight_payouts.h).

#include "base/format.h"
#include "combat/combat_events.h"
#include "combat/fight_payouts.h"
#include "combat/game_fight.h"
#include "combat/proto_perf.h"
#include "game/catalogue_stage_curve.h"
#include "game/catalogue_stage_drops.h"
#include "game/content_db.h"
#include "game/game_economy.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "save/game_saver.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The state's "samples" list keeps this many of the newest cycles; a commit drops the oldest from
// the front.
constexpr size_t MAX_SAMPLES = 5;
// `xp_paid` stops at the bound the saved-state check gives it.
constexpr double XP_PAID_CAP = 1e15;

// Enemies of one field cycle: every spawn of every wave.
int64_t cycle_target(const Dict &stage) {
    // Entries that are no record add nothing, and each count is clamped first, so a negative one
    // cannot lower the sum: counts of 3, 5 and -2 give 8. A stage without spawns gives 0, and with
    // a target of 0 no kill counts and no cycle commits.
    int64_t target = 0;
    for (const Value &w : json::list(stage, "waves"))
        if (w.is_object())
            for (const Value &s : json::list(w.get_object(), "spawns"))
                if (s.is_object())
                    target += std::clamp<int64_t>(json::whole(s.get_object(), "count"), 0, 100'000);
    return target;
}

// Needed ahead of std::clamp and std::max as well, since a NaN compares false with everything and
// a clamp would hand it on unchanged.
double finite_or(double v, double def) {
    return std::isfinite(v) ? v : def;
}

// The hero's reward bonuses as the kill and chest rewards use them: a broken figure counts as none.
struct RewardBonuses {
    double inscription_gold = 0.0;
    double inscription_xp = 0.0;
    double ad_gold = 1.0;
    double ad_xp = 1.0;
    double memory_ember = 1.0;
    double splinter_gain = 0.0;
};

// Rates that are added to 1 fall back to 0 and plain multipliers to 1, so a broken figure leaves
// the product it enters unchanged. Read anew for each kill and each chest, so a bonus that changes
// during a cycle counts from the next payment on.
RewardBonuses reward_bonuses(const GameState &game, const KillPayouts &kill) {
    const HeroStats &stats = game.fight().fight_stats();
    RewardBonuses b;
    b.inscription_gold = finite_or(stats.inscription_gold, 0.0);
    b.inscription_xp = finite_or(stats.inscription_xp, 0.0);
    b.ad_gold = finite_or(stats.ad_gold, 1.0);
    b.ad_xp = finite_or(stats.ad_xp, 1.0);
    b.memory_ember = finite_or(stats.memory_ember, 1.0);
    b.splinter_gain = finite_or(kill.companion_bonus(game, "splinter_gain"), 0.0);
    return b;
}

// A product of reward factors floored, never below 0 and never past the gold cap.
double floored(double v) {
    // Finiteness is tested before the clamp, so an infinite product pays 0 and not the cap. 12.9
    // gives 12, -3 gives 0.
    return std::isfinite(v) ? std::clamp(std::floor(v), 0.0, GameState::GOLD_CAP) : 0.0;
}

// Runs the payouts in list order. Each gets the whole game and may insert into its state, so
// callers look up their references into the state again afterwards.
void run_kill_payouts(std::span<const KillPayout> payouts, GameState &game, int64_t stage) {
    for (const KillPayout &payout : payouts) {
        payout.run(game, stage);
        if (!payout.lap.empty())
            proto_perf::tick_lap(game.tick_profiler(), payout.lap);
    }
}

// A linear search: the list grows by one token per counted kill and a commit empties it. Entries
// that are no string are passed over.
bool seen_token(const List &seen, std::string_view token) {
    for (const Value &v : seen)
        if (v.is_string() && v.get_string() == token)
            return true;
    return false;
}

} // namespace

// Starts the stage's cycle or resumes the saved one. The record is repaired on a copy and then
// moved back. With 7 of 20 kills saved, the cycle resumes at 7, the skip is 7 and the cycle is
// barred from giving a sample.
void GameFight::_ensure_field_cycle(int64_t number) {
    Dict cycle = json::rec(game_->state(), "field_cycle");
    if (cycle.empty() || json::whole(cycle, "stage", -1) != number) {
        // Changing stages drops the progress of the old one.
        cycle =
            Dict{{"version", 1}, {"stage", number}, {"cycle", 0}, {"kills", 0}, {"seen", List{}}, {"run", 0}};
    }
    if (!cycle["seen"].is_array())
        cycle["seen"] = List{};
    // A saved count above the target is cut down to it. Such a cycle counts no further kill, yet
    // passes the full-count test of `commit_field_cycle`.
    const int64_t target = cycle_target(*combat_stage());
    const int64_t kills = std::clamp<int64_t>(json::whole(cycle, "kills"), 0, target);
    cycle["kills"] = kills;
    cycle["cycle"] = std::max<int64_t>(0, json::whole(cycle, "cycle"));
    // Every start or resume gets a new run number, so enemies and chests tagged with an earlier
    // run are turned away by `_record_field_kill` and `commit_field_cycle`.
    cycle["run"] = json::whole(cycle, "run") + 1;
    game_->state()["field_cycle"] = std::move(cycle);
    combat().field_resume_skip = kills;
    combat().field_elapsed = 0.0;
    // The clock restarts at 0 here, so a resumed cycle would show the time of only its remaining
    // kills against the reward of a whole one.
    combat().field_sample_valid = kills == 0;
}

Dict GameFight::field_cycle_snapshot() const {
    const Dict &cycle = json::rec(game_->state(), "field_cycle");
    const int64_t target = cycle_target(*combat_stage());
    Dict snapshot;
    // Capped so that a count past the target still equals it; `commit_field_cycle` compares the
    // two for equality.
    snapshot["kills"] = std::min(json::whole(cycle, "kills"), target);
    snapshot["target"] = target;
    snapshot["cycle"] = json::whole(cycle, "cycle");
    snapshot["mode"] = text_of(combat().mode);
    snapshot["authored_policy"] = true;
    return snapshot;
}

// Keeps the plan's wave reward between kills, since it is asked for at each one. The reference
// points into the cache and its content is replaced when the key changes: stage 12 with best stage
// 30 has the key "12:30".
const Dict &GameFight::_kill_wave_reward(int64_t number) {
    // A new best stage can change the gold factor, so it is part of the key.
    const std::string key = fill("%d:%d", {number, json::whole(game_->state(), "highest_stage")});
    if (key != _kill_wave_key || _kill_wave_cache.empty()) {
        Dict wave = json::rec(game_->stage_reward_plan(number), "wave_reward");
        // Zeros stand in for a missing reward; an empty cache would count as unfilled and be
        // rebuilt at every kill.
        if (wave.empty())
            wave = Dict{{"gold", 0.0}, {"xp", 0.0}};
        _kill_wave_cache = std::move(wave);
        _kill_wave_key = key;
    }
    return _kill_wave_cache;
}

// The part of the cycle's gold and experience that the kills pay between them; the chest pays what
// is left. Without a curve the share is 1, so the kills pay the whole plan.
double GameFight::_field_kill_share(int64_t target) const {
    if (target <= 0)
        return 1.0;
    // `row` refers into the record, so the handle is kept in a local for as long as `row` is read.
    const StageRecord held = combat_stage();
    const Dict &row = *held;
    // The curve may be stored as a list or as a record; the stage has none only when both readings
    // are empty.
    if (json::list(row, "catalogue_curve").empty() && json::rec(row, "catalogue_curve").empty())
        return 1.0;
    return double(target) / (double(target) + catalogue_stage_curve::CHEST_UNITS);
}

// Pays one dead field enemy, at most once. The kill is entered in the cycle before anything is
// paid, so a second report of the same enemy, even from within a payout, ends at the token check.
void GameFight::_record_field_kill(const Enemy &enemy) {
    if (enemy.alive() || combat().mode != FightMode::Field)
        return;
    Value *present = game_->state().if_contains("field_cycle");
    if (!present || !present->is_object())
        return;
    const int64_t stage = combat().stage;
    const int64_t target = cycle_target(*combat_stage());
    int64_t before = 0;
    {
        Dict &cycle = present->get_object();
        before = std::clamp<int64_t>(json::whole(cycle, "kills"), 0, target);
        const int64_t run = json::whole(cycle, "run");
        // A kill counts once, and only for the cycle the enemy was born in.
        if (before >= target || enemy.field_stage != stage || enemy.field_run != run ||
            enemy.field_cycle != json::whole(cycle, "cycle"))
            return;
        // The seen list survives a resume while the run number moves on, so the token carries
        // both: run 3 and uid "u7" give "3:u7", which a "u7" of run 4 does not match.
        const std::string token = fill("%d:%s", {run, enemy.uid});
        List &seen = json::list_mut(cycle, "seen");
        if (seen_token(seen, token))
            return;
        seen.emplace_back(token);
        cycle["kills"] = std::min(before + 1, target);
    }
    const int64_t kills = std::min(before + 1, target);
    proto_perf::tick_lap(game_->tick_profiler(), "rd_loop");

    const FightPayouts &pay = shipped_fight_payouts();
    const RewardBonuses bonus = reward_bonuses(*game_, pay.kill);
    // The drop table takes an int, so the stage is brought into its range before the narrowing;
    // stage 0 reads as 1.
    const int stage_number = int(std::clamp<int64_t>(stage, 1, INT32_MAX));
    const double now = server_time::unix_now(*game_);

    run_kill_payouts(pay.kill.before_drops, *game_, stage);
    // Both rolls are drawn at every counted kill, whatever they win.
    const double splinter_roll = game_->rng().randf();
    // The gate is a percentage: a gate of 25 is won by a roll below 0.25, and a gate of 0 by none.
    if (splinter_roll * 100.0 <
        json::num(game_->_field_rules, "cube_gate_percent", catalogue_stage_drops::CUBE_GATE_PERCENT)) {
        // What the wallet can still take below the currency cap. It bounds the table's figure here
        // and the multiplied amount again below.
        const int64_t room = GameState::CURRENCY_CAP - pay.splinters.held(game_->state());
        const int64_t base =
            std::min(game_->data() ? catalogue_stage_drops::cube(catalogue_stage_drops::table(*game_->data()),
                                                                 stage_number)
                                   : 0,
                     room);
        // All factors are multiplied before the single floor. A base of 4 with a gain of 0.5, a
        // star gain of 0.1 and the other factors at 1 gives 6.6, so 6.
        const double scaled =
            std::floor(double(base) * (1.0 + bonus.splinter_gain) *
                       pay.kill.advert_multiplier(game_->state(), "cube", now) * bonus.memory_ember *
                       (1.0 + pay.kill.star_gain(game_->data().get(), game_->state(), "stage", "cube")));
        const int64_t amount =
            std::isfinite(scaled) ? std::clamp<int64_t>(json::saturate_int64(scaled), 0, room) : 0;
        // The event carries what the wallet answers as added, not what was asked for, and a drop
        // that adds nothing stays silent.
        if (const int64_t added = pay.splinters.add(*game_, amount); added > 0)
            game_->emit_combat(combat_events::seal_ember_gain(added, stage, enemy.uid, enemy.position));
    }
    const double sigil_roll = game_->rng().randf();
    if (sigil_roll * 100.0 <
        json::num(game_->_field_rules, "dice_gate_percent", catalogue_stage_drops::DICE_GATE_PERCENT)) {
        // The gate only opens the chance; the feature decides the number, and 0 shows nothing.
        if (const int64_t sigils = pay.kill.earn_sigils(*game_, stage, "field", now); sigils > 0) {
            game_->event().emit(fill("+%d Oath Sigils", {sigils}));
            game_->emit_combat(combat_events::oath_sigil_gain(sigils, stage, enemy.uid, enemy.position));
        }
    }
    proto_perf::tick_lap(game_->tick_profiler(), "rd_familiar_cube_dice");
    run_kill_payouts(pay.kill.after_drops, *game_, stage);
    game_->emit_combat(combat_events::field_progress(field_cycle_snapshot()));
    proto_perf::tick_lap(game_->tick_profiler(), "rd_progress_event");

    // The differences of floors make the kills of one cycle pay exactly the cycle's budget between
    // them, whatever the rounding of single kills.
    const double share = _field_kill_share(target);
    // This reference into the cache is read again for the experience below, so nothing in between
    // may ask for the reward of another stage.
    const Dict &wave = _kill_wave_reward(stage);
    const double events = game_->_event_mult();
    // Never 0 as a divisor: a target of 0 has already returned, because `before` was not below it.
    const double t = double(target);
    // The hooks above may have grown the state; look the cycle up again.
    Dict &cycle = game_->state()["field_cycle"].get_object();
    const double budget = floored(json::num(wave, "gold") * share);
    // Held within the budget so that the upper bound of the clamp on `nominal` cannot fall below
    // 0.
    const double gold_paid = std::clamp(finite_or(json::num(cycle, "gold_paid"), 0.0), 0.0, budget);
    // With a budget of 10 and a target of 3 the kills pay 3, 3 and 4.
    double nominal = std::floor(budget * double(kills) / t) - std::floor(budget * double(before) / t);
    // If the budget shrinks during the cycle, the kill pays no more than is left of it. If it
    // grows, earlier kills are not topped up; the chest settles the difference.
    nominal = std::clamp(nominal, 0.0, budget - gold_paid);
    const double base = floored(nominal * (1.0 + bonus.inscription_gold) * bonus.ad_gold * events);
    const double extra = finite_or(pay.kill.gold_bonus(*game_, enemy, base), 0.0);
    proto_perf::tick_lap(game_->tick_profiler(), "rd_gold_calc");
    const double gold_before = json::num(game_->state(), "gold");
    game_->economy().add_currency(base + extra, 0.0);
    const double gold_gain = json::num(game_->state(), "gold") - gold_before;
    // Records the gold before bonuses, because the chest subtracts it from the plan's bare gold. A
    // nominal 30 under a doubling adds 60 to the purse and 30 here.
    game_->state()["field_cycle"].as_object()["gold_paid"] = std::floor(gold_paid + nominal);
    proto_perf::tick_lap(game_->tick_profiler(), "rd_add_gold");

    // Unlike gold, experience has its bonuses multiplied in before it is split, so `xp_paid` holds
    // boosted experience. A wave's 100 at a share of 0.8 and a bonus of 0.5 makes 120 for all the
    // kills together.
    const double total =
        floored(floored(json::num(wave, "xp") * share) * (1.0 + bonus.inscription_xp) * bonus.ad_xp * events);
    const double xp_paid = std::clamp(
        finite_or(json::num(game_->state()["field_cycle"].as_object(), "xp_paid"), 0.0), 0.0, XP_PAID_CAP);
    double xp_share = std::floor(total * double(kills) / t) - std::floor(total * double(before) / t);
    // When a multiplier ends during the cycle, `total` can drop below what was paid; the inner
    // maximum keeps the bounds in order and the kill then pays 0.
    xp_share = std::clamp(xp_share, 0.0, std::max(0.0, total - xp_paid));
    proto_perf::tick_lap(game_->tick_profiler(), "rd_xp_calc");
    const double xp_before = json::num(game_->state(), "xp");
    game_->economy().add_xp(xp_share);
    const double xp_gain = json::num(game_->state(), "xp") - xp_before;
    game_->state()["field_cycle"].as_object()["xp_paid"] =
        std::min(XP_PAID_CAP, std::floor(xp_paid + xp_share));
    proto_perf::tick_lap(game_->tick_profiler(), "rd_add_xp");
    game_->emit_combat(combat_events::normal_xp_gain(xp_gain, stage, enemy.uid, enemy.position));
    proto_perf::tick_lap(game_->tick_profiler(), "rd_xp_event");

    run_kill_payouts(pay.kill.after_xp, *game_, stage);
    // The gain was measured before the payouts above ran, so gold they may add is not part of this
    // figure.
    game_->emit_combat(combat_events::normal_gold_gain(gold_gain, stage, enemy.uid, enemy.position));
}

// Spawns the first enemy of the first wave and turns it into the chest. The cycle tags are not
// written here, yet `commit_field_cycle` refuses a chest whose tags differ from the live cycle.
void GameFight::_spawn_field_chest() {
    combat().enter(EncounterPhase::Chest);
    combat().wave_anchor = combat().hero_position.x;
    spawn_queue().clear();
    const StageRecord stage = combat_stage();
    const List &waves = json::list(*stage, "waves");
    // Gives `first_wave` something lasting to refer to when the stage has no usable wave.
    static const Dict no_wave;
    const Dict &first_wave = waves.empty() || !waves[0].is_object() ? no_wave : waves[0].get_object();
    const List &spawns = json::list(first_wave, "spawns");
    const std::string id = spawns.empty() || !spawns[0].is_object()
                               ? std::string()
                               : json::text(spawns[0].get_object(), "enemy_id");
    // The size shows whether the spawn added anything; otherwise back() would turn another enemy
    // into the chest, or read an empty list.
    const size_t before = combat().enemies.size();
    game_->spawn_enemy(id, false);
    if (combat().enemies.size() <= before)
        return;
    // A harmless enemy: it never strikes and breaks like any other.
    Enemy &chest = combat().enemies.back();
    const double health = json::num(game_->_field_rules, "chest_health", 1.0);
    chest.field_chest = true;
    chest.id = "field_chest";
    chest.type = EnemyKind::FieldChest;
    chest.hp = health;
    chest.max_hp = health;
    chest.attack = 0.0;
    chest.defense = 0.0;
    chest.interval = 1'000'000.0;
    chest.attack_timer = 1'000'000.0;
    // Drops whatever resistances came with the borrowed enemy.
    chest.resistances = Dict{};
}

// Closes a full cycle: remember the old values, pay, advance and clear the cycle, save, and only
// then reset the fight and tell the listeners. A null `chest` is a retry, which skips the chest's
// checks but not the full count.
void GameFight::commit_field_cycle(const Enemy *chest) {
    const Dict &cycle_now = json::rec(game_->state(), "field_cycle");
    if (chest && (!chest->is_field_chest() || chest->alive() || chest->field_stage != combat().stage ||
                  chest->field_run != json::whole(cycle_now, "run") ||
                  chest->field_cycle != json::whole(cycle_now, "cycle")))
        return;
    const Dict progress = field_cycle_snapshot();
    const int64_t target = json::whole(progress, "target");
    // Also guards against paying twice: a commit sets the kills to 0, so a further call ends here.
    if (target <= 0 || json::whole(progress, "kills") != target)
        return;
    proto_perf::tick_lap(game_->tick_profiler(), "fc_enter");

    const int64_t stage = combat().stage;
    combat().hero_hp = hero_health_stat();
    if (chest)
        combat().field_reward_visual = FieldRewardVisual{chest->position, chest->uid};
    // Only a commit that saves can roll back; a sandboxed game spares the deep copy.
    auto snapshot =
        std::make_shared<Dict>(game_->auto_save_enabled() ? game_->path_transaction_snapshot() : Dict{});
    // The generator state and the uid counter go to the rollback beside the snapshot, so both are
    // read before any payout can move them.
    const uint64_t old_rng = game_->rng().state();
    const int64_t old_uid = game_->_uid;
    const double gold_before = json::num(game_->state(), "gold");
    const int64_t iron_before = json::whole(game_->state(), "ash_iron");
    const double xp_before = json::num(game_->state(), "xp");
    proto_perf::tick_lap(game_->tick_profiler(), "fc_snapshot");

    // Taken fresh: the kills' cache may predate a change of the best stage.
    Dict reward = json::rec(game_->stage_reward_plan(stage), "wave_reward");
    for (const char *key : {"gold", "ash_iron", "xp"})
        if (!reward.contains(key))
            reward[key] = 0.0;
    const FightPayouts &pay = shipped_fight_payouts();
    const int64_t room = GameState::CURRENCY_CAP - pay.splinters.held(game_->state());
    const int64_t per_chest = json::whole(game_->_field_rules, "seal_ember_per_mimic");
    reward["seal_ember"] = pay.splinters.add(*game_, std::clamp<int64_t>(per_chest, 0, room));
    // Copied before the measured gains overwrite `reward`, so the sample holds the plan's figures
    // without the hero's bonuses.
    const Dict sample_reward = reward;
    const Dict skills = pay.chest.skill_reward(*game_);
    reward["craft_leaves"] = json::whole(skills, "leaves");
    reward["skill_card"] = json::text(skills, "card");
    reward["skill_card_count"] = std::clamp<int64_t>(json::whole(skills, "card_count"), 0, 1);
    reward["oath_sigils"] = 0;
    reward["hollow_jade"] = 0;
    proto_perf::tick_lap(game_->tick_profiler(), "fc_earn_chest");

    const RewardBonuses bonus = reward_bonuses(*game_, pay.kill);
    const double events = game_->_event_mult();
    const Dict &cycle = game_->state()["field_cycle"].get_object();
    const double xp_paid = std::max(0.0, finite_or(json::num(cycle, "xp_paid"), 0.0));
    const double gold_paid = std::max(0.0, finite_or(json::num(cycle, "gold_paid"), 0.0));
    // The boosted whole comes first and the boosted payments are taken off after: 100 with a bonus
    // of 0.5 is 150, and with 120 paid by the kills the chest pays 30.
    double xp = floored(json::num(reward, "xp") * (1.0 + bonus.inscription_xp) * bonus.ad_xp * events);
    // Reckoned on the whole cycle's experience, not on the chest's remainder, so the kills' share
    // does not shrink it.
    const double xp_extra = std::max(0.0, finite_or(pay.chest.xp_bonus(*game_, xp), 0.0));
    xp = std::max(0.0, xp - xp_paid) + xp_extra;
    // Here the subtraction comes before the bonuses, to match how the kills record gold: 100 less
    // 80 leaves 20, and a bonus of 0.5 makes it 30.
    const double gold_left = std::max(0.0, json::num(reward, "gold") - gold_paid);
    const double gold = floored(gold_left * (1.0 + bonus.inscription_gold) * bonus.ad_gold * events);
    game_->economy().add_currency(gold, json::num(reward, "ash_iron"));
    game_->economy().add_xp(xp);
    proto_perf::tick_lap(game_->tick_profiler(), "fc_pay");

    List loot;
    // The flag is set in the same transaction as the item, so both are saved together. The item is
    // announced only after the save.
    if (stage == 1 && !json::flag(game_->state(), "tutorial_item")) {
        game_->economy().collect_stage_item(loot, "item_002", 1, "tutorial");
        game_->state()["tutorial_item"] = true;
    }
    {
        // The number moves on before the `cycle_cleared` steps, which therefore see the new cycle
        // with the old kills still in place. The reference ends with the block, as those steps may
        // change the state.
        Dict &live = game_->state()["field_cycle"].get_object();
        live["cycle"] = std::max<int64_t>(0, json::whole(live, "cycle")) + 1;
    }
    for (const GameStep &step : pay.chest.cycle_cleared)
        step.run(*game_);
    proto_perf::tick_lap(game_->tick_profiler(), "fc_mantles");

    {
        Dict &live = game_->state()["field_cycle"].get_object();
        live["kills"] = 0;
        live["seen"] = List{};
        // Left standing, the old sums would make the next cycle's budget look spent, and its kills
        // would pay little or nothing.
        live["gold_paid"] = 0;
        live["xp_paid"] = 0;
    }
    // A sample needs a cycle timed from its first kill and a build that still matches the fight's
    // hash, or its seconds and its build would not belong together.
    if (combat().field_sample_valid && !game_->_combat_snapshot_hash.empty() &&
        game_->economy().current_build_hash() == game_->_combat_snapshot_hash) {
        Dict sample;
        sample["stage"] = stage;
        // At least one second, so a rate taken from the sample never divides by 0; a broken clock
        // reads as 1.
        sample["seconds"] = std::clamp(finite_or(combat().field_elapsed, 1.0), 1.0, 1'000'000.0);
        sample["gold"] = std::clamp(json::num(sample_reward, "gold"), 0.0, GameState::GOLD_CAP);
        sample["ash_iron"] = std::clamp(json::num(sample_reward, "ash_iron"), 0.0, 1'000'000.0);
        sample["xp"] = std::clamp(std::floor(json::num(sample_reward, "xp")), 0.0, XP_PAID_CAP);
        sample["build_hash"] = game_->_combat_snapshot_hash;
        List &samples = json::list_mut(game_->state(), "samples");
        samples.emplace_back(std::move(sample));
        while (samples.size() > MAX_SAMPLES)
            samples.erase(samples.begin());
    }
    proto_perf::tick_lap(game_->tick_profiler(), "fc_samples");
    // The sample hash is taken anew below, so the recalculation need not check the build itself.
    game_->recalculate(true);
    proto_perf::tick_lap(game_->tick_profiler(), "fc_recalc");
    sync_skills();
    proto_perf::tick_lap(game_->tick_profiler(), "fc_sync_skills");

    if (game_->auto_save_enabled()) {
        Dict pending;
        pending["pending_save"] = true;
        pending["field_cycle"] = true;
        pending["success"] = false;
        pending["stage"] = stage;
        // The captures are copies or shared, so the closure does not depend on this call's locals.
        // It moves the snapshot out and so can restore it only once.
        auto rollback = [this, snapshot, old_rng, old_uid, pending] {
            game_->rollback_transaction(std::move(*snapshot), old_rng, old_uid, pending, "");
        };
        // On failure nothing below runs: the wave is not reset and no reward is announced.
        if (!game_->saver().commit_transaction_save(rollback))
            return;
    }
    proto_perf::tick_lap(game_->tick_profiler(), "fc_save");

    // Measured over the whole commit, so the report includes whatever the `cycle_cleared` steps
    // credited too.
    reward["gold"] = json::num(game_->state(), "gold") - gold_before;
    reward["ash_iron"] = json::whole(game_->state(), "ash_iron") - iron_before;
    reward["xp"] = json::num(game_->state(), "xp") - xp_before;
    combat().wave = 0;
    combat().field_clear_beat = GameState::FIELD_CLEAR_BEAT;
    combat().field_resume_skip = 0;
    combat().field_elapsed = 0.0;
    // The next cycle starts from 0 kills with its clock at 0, so its time will be complete.
    combat().field_sample_valid = true;
    // The cycle's rewards may have moved the build where the cheap check does not look.
    game_->_build_check_dirty = true;
    game_->economy().take_combat_snapshot_hash();
    combat().last_result = Dict{};
    proto_perf::tick_lap(game_->tick_profiler(), "fc_tail");

    // Held back until here so that an item from a failed save is never shown as gained.
    for (const Value &entry : loot)
        game_->economy().emit_created_item(json::rec(entry.get_object(), "item"),
                                           json::text(entry.get_object(), "source"));
    // A retry has no chest of its own to fly the reward from.
    game_->emit_combat(combat_events::field_cycle_complete(
        stage, json::whole(json::rec(game_->state(), "field_cycle"), "cycle"), std::move(reward),
        chest ? combat().field_reward_visual : std::nullopt));
    game_->changed().emit();
    proto_perf::tick_lap(game_->tick_profiler(), "fc_emit");
}
