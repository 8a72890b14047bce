// The paying end of a stage: the reward plan that splits a stage's reward between its waves and its
// terminal encounter, the finish that records a defeat or pays a victory as one transaction, the retry
// of a victory whose save failed, and the two wallet primitives every reward path uses. What the features
// do at a stage's end comes from the list in rewards/stage_finish_steps.h.

#include "base/format.h"
#include "combat/combat_events.h"
#include "combat/game_fight.h"
#include "game/catalogue_stage_drops.h"
#include "game/content_db.h"
#include "game/game_economy.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "rewards/stage_finish_steps.h"
#include "save/game_saver.h"
#include "shop/offers.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Handed to the rollback when a victory's save fails; retry_stage_reward is what pays the reward
// afterwards.
constexpr const char *PENDING_MESSAGE =
    "Your victory could not be saved. Keep the game open and use Retry Save in Battle.";
// The sample list keeps the newest five entries; a sixth pushes out the oldest.
constexpr size_t MAX_SAMPLES = 5;
const Dict NO_FINISH_RECORD;

// One side of a stage's reward, the waves' or the terminal encounter's; the two are kept apart
// until sum joins them.
struct Part {
    double gold = 0.0, ash_iron = 0.0, xp = 0.0;
};

Part read_part(const Dict &d) {
    return {json::num(d, "gold"), json::num(d, "ash_iron"), json::num(d, "xp")};
}

// Experience and Ash Iron are whole numbers held as floored doubles: late experience passes 2^63.
Dict part_record(const Part &p) {
    Dict d;
    d["gold"] = p.gold;
    d["ash_iron"] = p.ash_iron;
    d["xp"] = p.xp;
    return d;
}

Part sum(const Part &a, const Part &b) {
    return {a.gold + b.gold, a.ash_iron + b.ash_iron, a.xp + b.xp};
}

// Must run before std::clamp, which lets NaN through because every comparison with it is false.
// Infinity becomes 0 as well, not the cap.
double finite_or_zero(double v) {
    return std::isfinite(v) ? v : 0.0;
}

// Scans the whole list, so the answer holds for entries in any order. An entry that is no whole
// number falls back to -1, which matches no real stage.
bool in_first_clears(const Dict &state, int64_t stage) {
    for (const Value &v : json::list(state, "first_clears"))
        if (json::whole(v, -1) == stage)
            return true;
    return false;
}

// Falls back to the id itself when the item or its English name is missing, so a message always
// has something to show.
std::string item_name(const ContentDB &db, std::string_view id) {
    const Value *def = db.items.if_contains(id);
    return def && def->is_object() ? json::text(def->get_object(), "name_en", id) : std::string(id);
}

} // namespace

// Splits the stage's reward into a wave and a terminal part without paying anything. The result is
// empty without a catalogue, for a number outside 1 to INT32_MAX, or for an empty row; the range
// is checked before the number is narrowed to int.
Dict GameEconomy::stage_reward_plan(int64_t number) const {
    if (!game().data() || number < 1 || number > INT32_MAX)
        return {};
    // Kept in a local because `row` refers through it for the rest of the function.
    const StageRecord held = game().data()->stage(int(number));
    const Dict &row = *held;
    if (row.empty())
        return {};
    const Dict &terminal = json::rec(row, "terminal");
    const bool is_boss = !json::text(terminal, "boss_id").empty();
    const Dict &reward = json::rec(row, "reward");
    const double share = std::clamp(finite_or_zero(json::num(terminal, "reward_share")), 0.0, 1.0);

    Part wave, term;
    // The terminal part is floored and the waves take the remainder, fraction included, so nothing
    // is lost in the split. Gold 101.5 at a share of 0.3 gives 30 to the terminal and 71.5 to the
    // waves.
    const double gold = std::clamp(finite_or_zero(json::num(reward, "gold")), 0.0, GameState::GOLD_CAP);
    term.gold = std::floor(gold * share);
    wave.gold = gold - term.gold;
    // Floored before the split so that both parts stay whole: 55.9 at a share of 0.5 becomes 55,
    // then 27 for the terminal and 28 for the waves.
    const double xp =
        std::floor(std::clamp(finite_or_zero(json::num(reward, "xp")), 0.0, GameState::GOLD_CAP));
    term.xp = std::floor(xp * share);
    wave.xp = xp - term.xp;
    // Stages pay no Ash Iron; the field stays in every record all the same.

    if (!json::list(row, "catalogue_curve").empty() || !json::rec(row, "catalogue_curve").empty()) {
        // _finish_victory asks for the plan before it raises highest_stage, so a victory that sets
        // a new best is still priced at the old one.
        const int best = int(std::clamp<int64_t>(json::whole(game().state(), "highest_stage"), 0, INT32_MAX));
        wave.gold = catalogue_stage_drops::apply_gold_factor(catalogue_stage_drops::table(*game().data()),
                                                             wave.gold, best);
        term.gold = catalogue_stage_drops::apply_gold_factor(catalogue_stage_drops::table(*game().data()),
                                                             term.gold, best);
    }

    // A copy, so the erasures below leave the catalogue row as it is. Ash Iron is dropped for
    // every stage, the item only where the terminal names a boss.
    Dict extra = json::rec(row, "first_clear_extra");
    json::erase_stable(extra, "ash_iron");
    if (is_boss)
        json::erase_stable(extra, "item_id");

    Dict plan;
    // Summed from the finished parts, after the gold factor, so the total agrees with the two
    // records below it.
    plan["reward"] = part_record(sum(wave, term));
    plan["wave_reward"] = part_record(wave);
    plan["terminal_reward"] = part_record(term);
    plan["first_clear_extra"] = std::move(extra);
    return plan;
}

// Each amount is handled on its own, and NaN leaves its balance alone. Negative amounts take away,
// down to 0 at the lowest. Iron is floored to a whole number first: 2.7 adds 2, while -0.5 takes
// 1.
void GameEconomy::add_currency(double gold, double iron) {
    if (!std::isnan(gold))
        game().state()["gold"] =
            std::clamp(finite_or_zero(json::num(game().state(), "gold")) + gold, 0.0, GameState::GOLD_CAP);
    if (!std::isnan(iron)) {
        const double held =
            double(std::clamp<int64_t>(json::whole(game().state(), "ash_iron"), 0, GameState::CURRENCY_CAP));
        const double next = std::clamp(held + std::floor(iron), 0.0, double(GameState::CURRENCY_CAP));
        game().state()["ash_iron"] = int64_t(next);
    }
}

// Can only raise experience: a negative amount counts as 0 and NaN is ignored. The total stops at
// GOLD_CAP, the same limit as gold.
void GameEconomy::add_xp(double amount, bool /*notify*/) {
    if (std::isnan(amount))
        return;
    const double held = std::clamp(finite_or_zero(json::num(game().state(), "xp")), 0.0, GameState::GOLD_CAP);
    game().state()["xp"] = std::min(GameState::GOLD_CAP, held + std::max(0.0, amount));
}

// Adds the created item to `entries` with its source; if none could be created, the list stays
// unchanged. _finish_victory announces the entries only after its save has succeeded.
void GameEconomy::collect_stage_item(List &entries, std::string_view id, int64_t level,
                                     std::string_view source) {
    Dict item = create_item(id, level, source, false);
    if (item.empty())
        return;
    Dict entry;
    entry["item"] = std::move(item);
    entry["source"] = std::string(source);
    entries.emplace_back(std::move(entry));
}

// Records how a lost fight stood. finish_stage calls it before it ends the fight in the combat
// state, because it reads the live phase, health and enemies.
Dict GameEconomy::_attempt_snapshot(const Dict &terminal) const {
    Dict snap;
    snap["phase_at_end"] = text_of(game().combat().encounter_phase());
    snap["terminal_elapsed"] = game().combat().terminal_elapsed;
    const double max_hp = game().fight().hero_health_stat();
    const double hp = game().combat().hero_hp;
    // The two health keys are written together or not at all, so a reader can divide by the
    // maximum. Health below zero after a heavy hit is recorded as 0.
    if (std::isfinite(max_hp) && max_hp > 0.0 && std::isfinite(hp)) {
        snap["hero_hp"] = std::clamp(hp, 0.0, max_hp);
        snap["hero_max_hp"] = max_hp;
    }
    // Boss details are added only if the fight reached its terminal encounter; a defeat among the
    // waves ends the record here.
    if (game().combat().encounter_phase() != EncounterPhase::Terminal || !game().data())
        return snap;
    const std::string boss_id = json::text(terminal, "boss_id");
    const Value *boss = boss_id.empty() ? nullptr : game().data()->bosses.if_contains(boss_id);
    if (!boss || !boss->is_object())
        return snap;
    if (const Value *limit = boss->get_object().if_contains("time_limit_seconds"))
        snap["time_limit_seconds"] = json::number_of(*limit).value_or(0.0);
    for (const Enemy &enemy : game().combat().enemies) {
        // An enemy without a boss_id is matched by its own id. The first match ends the search,
        // even if its health is unusable and no boss keys are written.
        if (!enemy.boss || enemy.boss_id.value_or(enemy.id) != boss_id)
            continue;
        const double emax = enemy.max_hp;
        const double ehp = enemy.hp;
        if (std::isfinite(emax) && emax > 0.0 && std::isfinite(ehp)) {
            snap["boss_id"] = boss_id;
            snap["boss_uid"] = enemy.uid;
            snap["boss_hp"] = std::clamp(ehp, 0.0, emax);
            snap["boss_max_hp"] = emax;
        }
        break;
    }
    return snap;
}

// Does nothing unless a fight is running, which is why retry_stage_reward starts the fight again
// before calling it. A side mode takes over completely, a victory goes to _finish_victory, and a
// defeat is recorded below without any payment.
void GameEconomy::finish_stage(bool success, std::string_view reason, std::string_view failure_cause) {
    if (game().combat().phase() != FightPhase::Fighting)
        return;
    const FightMode mode = game().combat().mode;
    // Side modes settle their own encounter in full.
    for (const SideModeFinish &side : shipped_stage_finish_steps().side_modes)
        if (side.mode == mode)
            return side.finish(game(), success, failure_cause);

    game().fight().cancel_normal_action("stage_finished");
    const int64_t stage = game().combat().stage;
    const StageRecord row =
        game().data() && stage >= 1 && stage <= INT32_MAX ? game().data()->stage(int(stage)) : StageRecord();
    const Dict &terminal = json::rec(*row, "terminal");
    // Either sign is enough: a terminal that names a boss, or a fight started in Boss mode on a
    // stage whose row names none.
    const bool is_boss = !json::text(terminal, "boss_id").empty() || mode == FightMode::Boss;
    if (success)
        return _finish_victory(is_boss);

    // Has to come before combat().finish_stage, so that it describes the fight as it was lost.
    Dict attempt = _attempt_snapshot(terminal);
    game().combat().finish_stage(false, 1.5);
    game().combat().hero_action = HeroAction::Death;

    Dict result;
    result["success"] = false;
    result["stage"] = stage;
    result["boss"] = is_boss;
    result["region_boss"] = json::text(terminal, "kind") == "region_boss";
    result["terminal_kind"] = json::text(terminal, "kind");
    result["terminal_name"] = json::text(terminal, "name_en");
    result["boss_id"] = json::text(terminal, "boss_id");
    // The reward keys are present with zeros, so a reader of last_result finds them after a defeat
    // as after a victory.
    result["gold"] = 0.0;
    result["ash_iron"] = 0;
    result["xp"] = 0.0;
    result["wave_reward"] = part_record({});
    result["terminal_reward"] = part_record({});
    result["retry_stage"] = stage;
    // Only the two known causes pass through; anything else, an empty one included, is recorded as
    // "unknown".
    result["failure_cause"] = failure_cause == "hero_death" || failure_cause == "boss_timeout"
                                  ? std::string(failure_cause)
                                  : "unknown";
    result["attempt_snapshot"] = std::move(attempt);
    game().combat().last_result = result;

    // Skipped when the hero is still alive, as after a timeout, or when the death was already
    // shown during the fight.
    if (game().combat().hero_hp <= 0.0 && !game().combat().death_beat_shown)
        game().emit_combat(combat_events::hero_death(game().combat().hero_position));
    // The key joins stage and boss: stage 20 with boss "x" gives "20:x".
    if (is_boss)
        offers::note_defeat(game(), fill("%d:%s", {stage, json::text(terminal, "boss_id")}));
    if (!is_boss && !reason.empty())
        game().event().emit(std::string(reason));
    game().changed().emit();
    game().emit_combat(combat_events::result(result));
}

// Pays in memory first, then saves, and only then announces. Everything from the snapshot to the
// save is one transaction: a new change to the state belongs between them, a new message after the
// save.
void GameEconomy::_finish_victory(bool is_boss) {
    const FightMode mode = game().combat().mode;
    const int64_t stage = game().combat().stage;
    // The finish works on its own copy of the record.
    const Dict row = game().data() && stage >= 1 && stage <= INT32_MAX ? *game().data()->stage(int(stage))
                                                                       : NO_FINISH_RECORD;
    const Dict &terminal = json::rec(row, "terminal");
    const std::string kind = json::text(terminal, "kind");
    const std::string boss_id = json::text(terminal, "boss_id");

    // Taken before the first change, together with the random state and the uid counter, so that a
    // failed save can put all three back. The shared pointer lets the rollback closure move the
    // record out, which makes that closure good for one call.
    auto snapshot = std::make_shared<Dict>(game().path_transaction_snapshot());
    const uint64_t old_rng = game().rng().state();
    const int64_t old_uid = game()._uid;
    const double gold_before = json::num(game().state(), "gold");
    const double iron_before = double(json::whole(game().state(), "ash_iron"));

    game().combat().finish_stage(true, 3.0);
    game().combat().hero_action = HeroAction::Idle;

    if (is_boss)
        offers::note_clear(game());

    Dict plan = stage_reward_plan(stage);
    Part wave = read_part(json::rec(plan, "wave_reward"));
    Part term = read_part(json::rec(plan, "terminal_reward"));
    Dict extra = json::rec(plan, "first_clear_extra");
    // A Boss mode fight has no waves to pay for, so only the terminal's gold and experience
    // remain, and the first clear gives no item.
    if (mode == FightMode::Boss) {
        wave = Part{};
        term.ash_iron = 0.0;
        json::erase_stable(extra, "item_id");
        json::erase_stable(extra, "ash_iron");
    }
    // Taken before the bonuses below, so the samples hold the stage's base reward.
    const Part sample_reward = sum(wave, term);

    // Bonuses apply to Field fights only, and each part is floored by itself. With
    // inscription_gold 0.25 and ad_gold 2 the factor is 2.5, so 101 gold becomes 252. The ad
    // values multiply directly, so 1 means no bonus.
    if (mode == FightMode::Field) {
        const HeroStats stats = hero_stats();
        const double gold_bonus = (1.0 + stats.inscription_gold) * stats.ad_gold;
        const double xp_bonus = (1.0 + stats.inscription_xp) * stats.ad_xp;
        for (Part *p : {&wave, &term}) {
            p->gold = std::clamp(std::floor(p->gold * gold_bonus), 0.0, GameState::GOLD_CAP);
            p->xp = std::clamp(std::floor(p->xp * xp_bonus), 0.0, GameState::GOLD_CAP);
        }
    }
    const Part reward = sum(wave, term);

    // Compared before anything is paid, so that the effects of this reward cannot pass for a
    // change of build. Without a stored hash the build counts as changed and no sample is taken.
    const bool unchanged =
        !game()._combat_snapshot_hash.empty() && build_hash() == game()._combat_snapshot_hash;
    add_currency(reward.gold, reward.ash_iron);
    add_xp(reward.xp);

    const double now = server_time::unix_now(game());
    // Must be read before the stage is added to first_clears below, or no victory would count as
    // the first.
    const bool first = !in_first_clears(game().state(), stage);
    const StageFinishSteps &steps = shipped_stage_finish_steps();
    // Its text fields are views of the local strings `kind` and `boss_id`, so a step must copy
    // them if it keeps them past its own run.
    const StageClear clear{stage, mode, first, kind, boss_id, now};
    StageClearReport report;
    List loot;
    std::string tutorial_message;
    if (first)
        json::list_mut(game().state(), "first_clears").emplace_back(stage);
    // first_clears already lists this stage by now, so a step has to rely on clear.first instead
    // of searching the list.
    for (const StageClearStep &step : steps.before_extras)
        step.run(game(), clear, report);
    if (first) {
        // Paid without the Field bonuses. It shows up in the result's total gold, but not in the
        // wave and terminal records.
        add_currency(json::num(extra, "gold"), json::num(extra, "ash_iron"));
        if (const std::string item = json::text(extra, "item_id"); !item.empty())
            collect_stage_item(loot, item, -1, "first_clear");
        // The flag is set even if no item could be created, so the gift is tried once. The message
        // depends on the list having grown, so it never names an item that was not given.
        if (stage == 1 && !json::flag(game().state(), "tutorial_item") && mode != FightMode::Boss) {
            const size_t before = loot.size();
            collect_stage_item(loot, "item_002", 1, "tutorial");
            game().state()["tutorial_item"] = true;
            if (loot.size() > before)
                tutorial_message = fill("Your first enchanted item: %s. Compare it in Equipment.",
                                        {item_name(*game().data(), "item_002")});
        }
    }

    for (const StageClearStep &step : steps.after_extras)
        step.run(game(), clear, report);

    // Replaying stage 5 with a best of 9 keeps 9, and the catalogue is extended only when the best
    // really rises.
    const int64_t highest_before = json::whole(game().state(), "highest_stage");
    const int64_t highest = std::max(highest_before, stage);
    game().state()["highest_stage"] = highest;
    if (highest > highest_before && game().data()) {
        // The save thread reads the stage catalogue; let it finish before the catalogue grows.
        game().saver().wait_for_save();
        game().data()->ensure_horizon(int(std::min<int64_t>(highest, INT32_MAX)));
    }
    // Trials, dungeons and duels have their own finishes; only the ordinary modes open offers.
    if (mode == FightMode::Field || mode == FightMode::Boss)
        offers::check(game());
    game().state()["personal_best"] = std::max(json::whole(game().state(), "personal_best"), stage);

    // Region bosses, Boss mode and fights whose build changed on the way leave no sample.
    if (kind != "region_boss" && unchanged && mode != FightMode::Boss) {
        Dict sample;
        sample["stage"] = stage;
        // The lower bound of 1 keeps a gold-per-second division away from zero; an unusable time
        // also becomes 1.
        sample["seconds"] = std::clamp(finite_or_zero(game().combat().elapsed), 1.0, 1'000'000.0);
        sample["gold"] = sample_reward.gold;
        sample["ash_iron"] = sample_reward.ash_iron;
        sample["build_hash"] = game()._combat_snapshot_hash;
        List &samples = json::list_mut(game().state(), "samples");
        samples.emplace_back(std::move(sample));
        // A loop, so that a stored list that is already too long shrinks to the limit as well.
        while (samples.size() > MAX_SAMPLES)
            samples.erase(samples.begin());
    }

    // Follows the new experience and best stage, so that the grants can take them into account;
    // the stats are recalculated after the grants and the skills synced last.
    auto_grant_nodes();
    recalculate();
    game().fight().sync_skills();

    // Read after the catalogue may have grown. At the cap the next stage is the same one again:
    // stage 40 with a cap of 40 gives 40, not 41.
    const int cap = game().data() ? game().data()->content_cap() : int(stage);
    const int64_t next_stage = std::min<int64_t>(stage + 1, std::max<int64_t>(cap, 1));
    std::string unlocked_id, unlocked_name;
    // Only the first victory over a region boss can open a region; an empty id means that nothing
    // follows, and no opening is announced.
    if (first && kind == "region_boss" && game().data() && stage + 1 <= INT32_MAX) {
        const Dict next_region = game().data()->region_for_stage(int(stage + 1));
        unlocked_id = json::text(next_region, "id");
        if (!unlocked_id.empty())
            unlocked_name = game().data()->region_name(int(stage + 1));
    }

    Dict result;
    result["success"] = true;
    result["stage"] = stage;
    result["region_id"] = json::text(row, "region_id");
    result["region_name"] =
        game().data() ? game().data()->region_name(int(std::clamp<int64_t>(stage, 1, INT32_MAX))) : "";
    result["next_stage"] = next_stage;
    result["unlocked_region_id"] = unlocked_id;
    result["unlocked_region_name"] = unlocked_name;
    result["boss"] = is_boss;
    result["region_boss"] = kind == "region_boss";
    result["terminal_kind"] = kind;
    result["terminal_name"] = json::text(terminal, "name_en");
    result["boss_id"] = boss_id;
    // Measured on the wallet, so it includes extras and whatever the steps paid, and shrinks at
    // the cap: 10 below it, a reward of 50 reports 10. Experience is reported as the reward
    // granted instead.
    const double gold_gain = json::num(game().state(), "gold") - gold_before;
    result["gold"] = gold_gain;
    result["ash_iron"] = json::whole(game().state(), "ash_iron") - int64_t(iron_before);
    result["xp"] = reward.xp;
    result["wave_reward"] = part_record(wave);
    result["terminal_reward"] = part_record(term);
    result["first_clear"] = first;
    result["first_clear_extra"] = first ? extra : Dict{};
    result["content_cap"] = stage == cap;
    // Added last, so a step's key replaces one of the same name set above.
    for (const auto &entry : report.result)
        result[entry.key()] = entry.value();
    game().combat().last_result = result;

    // Runs before the save, so that its changes to the state are stored with the victory.
    game().reconcile_story();

    if (game().auto_save_enabled()) {
        // The result to show if the save fails: it reports no gains, because the rollback takes
        // the payment back.
        Dict pending;
        pending["success"] = false;
        pending["pending_save"] = true;
        pending["stage"] = stage;
        pending["boss"] = is_boss;
        pending["gold"] = 0.0;
        pending["ash_iron"] = 0;
        pending["xp"] = 0.0;
        auto rollback = [this, snapshot, old_rng, old_uid, pending] {
            game().rollback_transaction(std::move(*snapshot), old_rng, old_uid, pending, PENDING_MESSAGE);
        };
        // Leaving here keeps the messages, item notices and result event below from announcing a
        // reward that was not saved. With automatic saving off, this block is skipped and the
        // victory stands in memory.
        if (!game().saver().commit_transaction_save(rollback))
            return;
    }

    for (const std::string &message : report.messages)
        game().event().emit(message);
    // Refers to the stored result itself, so the keys added here reach the event at the end, but
    // were not yet there at the save.
    Dict &last = game().combat().last_result;
    last["scroll_applied"] = mode == FightMode::Field;
    for (const auto &entry : report.shown)
        last[entry.key()] = entry.value();
    for (const Value &entry : loot)
        emit_created_item(json::rec(entry.get_object(), "item"), json::text(entry.get_object(), "source"));
    if (!tutorial_message.empty())
        game().event().emit(tutorial_message);
    game().event().emit(fill("Stage %d cleared · +%d Gold", {stage, std::floor(gold_gain)}));
    if (!unlocked_id.empty())
        game().event().emit(fill("%s is open. Stage %d awaits.", {unlocked_name, next_stage}));
    else if (first && stage == cap)
        game().event().emit(fill(
            "Current route complete. More stages are in development; Stage %d remains available to farm.",
            {stage}));
    game().changed().emit();
    game().emit_combat(combat_events::result(game().combat().last_result));
}

// Pays a victory whose save failed by running its finish again from the rolled-back state, so the
// reward is worked out anew, not added to an earlier payment.
Dict GameEconomy::retry_stage_reward() {
    if (game().combat().phase() != FightPhase::RewardPending)
        return game().result(false, "There is no victory waiting to be saved.");
    // Needed because finish_stage ignores every phase but Fighting.
    game().combat().start_fight();
    game()._transaction_sync = true;
    // Clears the flag on every way out, the early return for a field cycle included.
    struct Restore {
        bool &flag;
        ~Restore() { flag = false; }
    } restore{game()._transaction_sync};
    // The pending result tells which kind of payment failed; a field cycle has its own commit and
    // does not pass through finish_stage.
    if (json::flag(game().combat().last_result, "field_cycle")) {
        game().fight().commit_field_cycle();
        return game().result(game().combat().phase() != FightPhase::RewardPending,
                             "Field reward save retried.");
    }
    game().finish_stage(true);
    Dict out;
    // finish_stage returns nothing, so success is read from the phase: only Won means that the
    // payment held.
    const bool ok = game().combat().phase() == FightPhase::Won;
    out["ok"] = ok;
    out["message"] = ok ? "Victory saved." : "Your victory still could not be saved. Please try again.";
    return out;
}
