/*
 * Moves one saved record through ready, active, claimable and claimed, while the fight itself runs
 * in a separate sandbox held in memory. Each operation checks the record, takes a picture of the
 * game's state, edits a copy of the record, puts it back and commits. Members such as `trial_`
 * change only after the commit succeeds, so memory does not run ahead of the save. Every saved
 * step raises the revision, which lets `begin`, `recover_interrupted` and `claim` refuse a call
 * made from an outdated screen.
 */
#include "adventure/sealed_mine.h"

#include "adventure/cinder_mine_schema.h"
#include "base/clock.h"
#include "base/format.h"
#include "combat/combat_state.h"
#include "equipment/equipment_collection.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/server_time.h"
#include "relics/runes.h"

#include <algorithm>
#include <cmath>

namespace sms = sealed_mine_schema;

namespace {

// Returns a reference into the live state, or to a shared empty object, so it is for brief reads
// only; code that edits the record takes the copy from `sealed_record`.
const Dict &sealed_saved(const GameState &game) {
    static const Dict none;
    const Value *v = game.state().view().if_contains(sms::KEY);
    return v && v->is_object() ? v->get_object() : none;
}

// The saved record, or the fresh one before the first entry.
Dict sealed_record(const GameState &game) {
    const Value *v = game.state().view().if_contains(sms::KEY);
    return v && v->is_object() ? v->get_object() : sms::empty();
}

bool sealed_record_valid(const GameState &game) {
    SaveCheck check;
    check.data = game.data().get();
    check.game = &game;
    return sms::valid(game.state().view(), check);
}

// Stops at `LIMIT` instead of passing it, so a counter already there stays the same.
int64_t sealed_next(const Dict &record, std::string_view key) {
    return std::min(sms::LIMIT, json::whole(record, key) + 1);
}

bool sealed_first_cleared(const Dict &state, int64_t stage) {
    const List &clears = json::list(state, "first_clears");
    return std::any_of(clears.begin(), clears.end(),
                       [stage](const Value &v) { return sms::integer(&v, double(stage), double(stage)); });
}

} // namespace

namespace sealed_mine {

int64_t today(const GameState &game) {
    return std::max<int64_t>(0, server_time::day(game));
}

int64_t trial_stage(const GameState &game) {
    const int64_t last = game.data() ? game.data()->max_stage() : 0;
    const int64_t highest = json::whole(game.state().view(), "highest_stage", STAGE);
    // The inner `max` keeps the upper bound from falling below the lower one, which `std::clamp`
    // requires; without content the bounds are 5 and 5. A saved stage of 12 with content up to 9
    // gives 9.
    return std::clamp(highest, STAGE, std::max(STAGE, last));
}

int64_t daily_reward(const ContentDB *db, int64_t stage) {
    const cinder_mine_schema::AreaTable &t = cinder_mine_schema::areas(db);
    const auto column = std::find(t.columns.begin(), t.columns.end(), REWARD_COLUMN);
    if (column == t.columns.end() || t.areas.empty())
        return REWARD_IRON;
    const size_t c = size_t(column - t.columns.begin());
    // Stage 1 is index 0, and stages past the table use its last row: with 10 rows, stage 12 reads
    // index 9.
    const size_t row = size_t(std::clamp<int64_t>(stage, 1, int64_t(t.areas.size())) - 1);
    if (c >= t.areas[row].size() || !std::isfinite(t.areas[row][c]))
        return REWARD_IRON;
    // Clamping before the cast keeps the number in integer range. A column value of 50 gives 12.5,
    // floored to 12, and the minimum reward is applied after that.
    const double quarter = std::floor(std::clamp(t.areas[row][c], 0.0, double(LIMIT)) / 4.0);
    return std::max(REWARD_IRON, int64_t(quarter));
}

} // namespace sealed_mine

Dict SealedMine::snapshot(const GameState &game) const {
    if (!sealed_record_valid(game))
        return Dict{{"ok", false}, {"message", sealed_mine::UNREADABLE}};
    const Dict record = sealed_record(game);
    const ContentDB *db = game.data().get();
    const bool unlocked = db && db->max_stage() >= sealed_mine::STAGE &&
                          db->has_stage(int(sealed_mine::STAGE)) &&
                          sealed_first_cleared(game.state().view(), sealed_mine::STAGE);
    std::string status = json::text(record, "status");
    std::string outcome = json::text(record, "last_outcome");
    // The new day exists only in the view; the save stays "claimed" until `begin` writes it. Any
    // different day counts, and a missing one reads as -1, which never equals today because
    // `today` is at least 0.
    const bool new_day = status == "claimed" && json::whole(record, "day", -1) != sealed_mine::today(game);
    if (new_day) {
        status = "ready";
        outcome = "none";
    }
    const int64_t stage = sealed_mine::trial_stage(game);
    const int64_t saved_reward = json::whole(record, "reward_iron");
    // While a run is active or its win unclaimed, the amount fixed at entry is shown, so progress
    // or a changed table cannot alter it. In other states, or when the saved amount is 0, the
    // reward is worked out anew.
    const bool promised = (status == "active" || status == "claimable") && saved_reward > 0;
    return Dict{{"ok", true},
                {"unlocked", unlocked},
                {"status", status},
                {"new_day", new_day},
                {"revision", json::whole(record, "revision")},
                {"attempts", json::whole(record, "attempts")},
                {"last_outcome", outcome},
                {"reward_iron", promised ? saved_reward : sealed_mine::daily_reward(db, stage)},
                {"stage", stage}};
}

Dict SealedMine::begin(GameState &game, int64_t revision) {
    const Dict view = snapshot(game);
    if (!json::flag(view, "ok") || !json::flag(view, "unlocked") || json::text(view, "status") != "ready")
        return game.result(false, sealed_mine::LOCKED);
    Dict record = sealed_record(game);
    if (trial_ || revision != json::whole(record, "revision") ||
        game.combat().phase() == FightPhase::RewardPending)
        return game.result(false, sealed_mine::FINISH_FIRST);
    const int64_t attempts = json::whole(record, "attempts");
    // One full round raises the revision three times, in `begin`, `settle` and `claim`. Starting
    // at `LIMIT - 3`, these write `LIMIT - 2`, `LIMIT - 1` and `LIMIT`, so the round can still
    // finish.
    if (attempts >= sms::LIMIT || json::whole(record, "revision") > sms::LIMIT - 3)
        return game.result(false, sealed_mine::AT_LIMIT);

    auto trial = std::make_shared<SealedMineTrial>(game.services(), game.data());
    // The sandbox is prepared before the record is touched, so a failure here leaves nothing to
    // undo. Its run id is the attempt number about to be saved, which `_matches` compares later.
    if (!json::flag(trial->prepare(game, json::whole(view, "stage"), attempts + 1), "ok"))
        return game.result(false, sealed_mine::CANNOT_BEGIN);

    // Taken before the first edit, because the commit needs the state as it was.
    Dict previous = game.path_transaction_snapshot();
    record["attempts"] = attempts + 1;
    record["revision"] = sealed_next(record, "revision");
    record["status"] = "active";
    if (json::flag(view, "new_day"))
        record["last_outcome"] = "none";
    record["completed_run"] = 0;
    record["reward_iron"] = json::whole(view, "reward_iron");
    game.state()[sms::KEY] = std::move(record);
    if (!game.commit_path_transaction(std::move(previous)))
        return game.result(false, sealed_mine::ENTRY_NOT_SAVED);
    // Held only once the entry is saved; after a failed commit the local sandbox is dropped and
    // `trial_` stays null, so it does not block another `begin`.
    trial_ = std::move(trial);
    owner_ = game.identity();
    prior_pause_ = game.combat().paused;
    game.combat().paused = true;
    return game.result(true, sealed_mine::ENTERED);
}

bool SealedMine::_matches(const GameState &game) const {
    if (!trial_ || owner_ != game.identity() || !sealed_record_valid(game))
        return false;
    const Dict &record = sealed_saved(game);
    // The attempt number ties the sandbox to this very run, and a revision below `LIMIT` means
    // `settle` can still raise it.
    return json::text(record, "status") == "active" && json::whole(record, "attempts") == trial_->run_id() &&
           json::whole(record, "revision") < sms::LIMIT;
}

Dict SealedMine::settle(GameState &game) {
    if (!_matches(game))
        return game.result(false, sealed_mine::NO_RESULT);
    const std::string result = trial_->terminal_result();
    if (result != "won" && result != "failed" && result != "abandoned")
        return game.result(false, sealed_mine::IN_PROGRESS);
    const bool won = result == "won";

    Dict previous = game.path_transaction_snapshot();
    Dict record = sealed_record(game);
    record["status"] = won ? "claimable" : "ready";
    // The day of the win is saved because `claim` later compares it with the day of the claim.
    if (won)
        record["day"] = sealed_mine::today(game);
    record["last_outcome"] = result;
    record["completed_run"] = won ? json::whole(record, "attempts") : 0;
    if (!won)
        record["reward_iron"] = 0;
    record["revision"] = sealed_next(record, "revision");
    game.state()[sms::KEY] = std::move(record);
    // The lanterns' cooldown spent in the vault stays spent.
    const Value *fought = trial_->state().view().if_contains("bound_lanterns");
    // Only cooldown values cross over from the sandbox; the world's other lantern fields stay as
    // they are. `cooldown_remaining` is written even if the world lacks it, while `cooldowns` is
    // replaced only where the world already has it.
    if (const Value *held = game.state().view().if_contains("bound_lanterns");
        held && held->is_object() && fought && fought->is_object()) {
        const Dict &from = fought->get_object();
        Dict lanterns = held->get_object();
        if (const Value *c = from.if_contains("cooldown_remaining"))
            lanterns["cooldown_remaining"] = *c;
        if (lanterns.contains("cooldowns"))
            if (const Value *c = from.if_contains("cooldowns"))
                lanterns["cooldowns"] = *c;
        game.state()["bound_lanterns"] = std::move(lanterns);
    }
    if (!game.commit_path_transaction(std::move(previous)))
        return game.result(false, sealed_mine::RESULT_NOT_SAVED);
    // Puts back the flag stored by `begin` rather than plain false, so a fight paused before entry
    // stays paused.
    game.combat().paused = prior_pause_;
    trial_.reset();
    owner_ = 0;
    return game.result(true, won ? sealed_mine::WON : sealed_mine::CLOSED);
}

Dict SealedMine::abandon(GameState &game) {
    if (!_matches(game))
        return game.result(false, sealed_mine::NO_RUN);
    // The sandbox needs a result first, since `settle` refuses a run still in progress.
    trial_->abandon();
    return settle(game);
}

Dict SealedMine::recover_interrupted(GameState &game, int64_t revision) {
    const Dict view = snapshot(game);
    // A held `trial_` means the active run is still going in this instance, so it belongs to
    // `settle` or `abandon`. `attempts` is left as it is, which gives the next run a new number.
    if (trial_ || !json::flag(view, "ok") || json::text(view, "status") != "active" ||
        revision != json::whole(view, "revision"))
        return game.result(false, sealed_mine::NO_INTERRUPTED);
    Dict previous = game.path_transaction_snapshot();
    Dict record = sealed_record(game);
    record["status"] = "ready";
    record["last_outcome"] = "interrupted";
    record["reward_iron"] = 0;
    record["revision"] = sealed_next(record, "revision");
    game.state()[sms::KEY] = std::move(record);
    if (!game.commit_path_transaction(std::move(previous)))
        return game.result(false, sealed_mine::RECOVERY_NOT_SAVED);
    return game.result(true, sealed_mine::RECOVERED);
}

Dict SealedMine::claim(GameState &game, int64_t revision) {
    const Dict view = snapshot(game);
    if (!json::flag(view, "ok") || json::text(view, "status") != "claimable" ||
        revision != json::whole(view, "revision"))
        return game.result(false, sealed_mine::NO_REWARD);
    const int64_t amount = json::whole(view, "reward_iron");
    // Runs before the picture is taken, so the collection read below is already part of the state
    // handed to the commit.
    game.part<EquipmentCollection>().ensure(game.state());
    Dict previous = game.path_transaction_snapshot();
    // A full wallet keeps what it holds: the claim never waits on room.
    Value &collection = game.state()[EquipmentCollection::KEY];
    const int64_t held =
        std::clamp<int64_t>(json::whole(collection.as_object(), "cubes"), 0, GameState::CURRENCY_CAP);
    // Whatever passes the cap is lost: with 10 of room, a reward of 25 adds 10, and the claim
    // still succeeds.
    collection.as_object()["cubes"] = std::min(GameState::CURRENCY_CAP, held + amount);
    Dict record = sealed_record(game);
    record["status"] = "claimed";
    const int64_t today = sealed_mine::today(game);
    // A claim on the day right after the win keeps the win's day. Won on day 10 and claimed on day
    // 11, the record still says 10, so `snapshot` shows "ready" at once; claimed on day 12, it
    // says 12 and the seal stays closed until the day changes.
    if (json::whole(record, "day", -1) != today - 1)
        record["day"] = today;
    record["revision"] = std::min(sms::LIMIT, revision + 1);
    game.state()[sms::KEY] = std::move(record);
    // Rolled before the commit, so the rune drop, the payment and the "claimed" status go into the
    // same save.
    const Dict drop = runes::on_mine(game);
    if (!game.commit_path_transaction(std::move(previous)))
        return game.result(false, sealed_mine::REWARD_NOT_SAVED);
    std::string message = fill(sealed_mine::CLAIMED, {amount});
    if (const std::string rune_text = runes::drop_text(game, drop); !rune_text.empty())
        message += " " + rune_text;
    return game.result(true, message);
}
