/*
 * Checks what stands and what is put back when a change to the game is saved or its save fails.
 * The usual path is to take path_transaction_snapshot() before editing, then hand it to
 * commit_path_transaction(), save_now() or, inside a rollback closure, the saver's
 * commit_transaction_save(). The first two restore the snapshot themselves on failure; the closure
 * also rewinds the generator and holds the reward. Failures come from the faulty file system, an
 * edit the save check refuses, or the developer switch.
 */
#include "base/log.h"
#include "combat/combat_state.h"
#include "game/game_economy.h"
#include "save/game_saver.h"
#include "support/game_fixture.h"
#include "support/game_probe.h"
#include "support/save_probe.h"

#include <gtest/gtest.h>

using namespace test_support;
using Op = FaultyFileSystem::Op;

namespace {

const std::string TX_SAVE = GameState::SAVE_FILE_NAME;
// A save is written here first and then renamed onto TX_SAVE, so a fault on Op::Write names this
// file and a fault on Op::Rename names the other.
const std::string TMP = TX_SAVE + ".tmp";
constexpr const char *PENDING_MESSAGE =
    "Your victory could not be saved. Keep the game open and use Retry Save in Battle.";

// The records are kept as sorted JSON text, so two moments compare by string equality whatever the
// key order. The generator and uid counter stand apart because a failed general commit keeps their
// new values, while a reward rollback puts the old ones back.
struct Before {
    std::string state, combat, stats, hash;
    uint64_t rng;
    int64_t uid;
};

// The stats, hash and uid counter that edit() changes get known starts here. The ended encounter,
// attacking hero and active telegraph are there for the rollbacks: an ordinary reward rollback
// replaces all three, a field cycle rollback must leave them.
void prepare(GameState &game) {
    game.state() = small_state();
    put_phase(game.combat(), "fighting");
    game.combat().enter(EncounterPhase::Terminal);
    game.combat().hero_action = HeroAction::Attack;
    game.combat().boss_telegraph.active = true;
    game.combat().boss_telegraph.pattern_id = "p1";
    GameProbe(game).stats() = HeroStats{};
    GameProbe(game).stats()->attack = 1.0;
    game.economy().set_combat_snapshot_hash("h0");
    GameProbe(game).uid() = 2;
}

// The saved state without the four keys every save writes into it.
std::string play_state(const GameState &game) {
    Dict s = game.state();
    for (const char *key : {"last_seen", "rng_state", "uid_counter", "save_generation"})
        s.erase(key);
    return json::print_sorted(s).text;
}

Before remember(GameState &game) {
    return {play_state(game),
            json::print_sorted(to_json(game.combat())).text,
            json::print_sorted(to_json(game.stats())).text,
            GameProbe(game).combat_snapshot_hash(),
            game.rng().state(),
            GameProbe(game).uid()};
}

// Touches each part that Before records, so a rollback that forgets one shows up; the uid counter,
// for example, goes from 2 to 5. The invalid form also stores a fractional diamond count, which
// the save check refuses, and that is how Outcome::Reject is produced.
void edit(GameState &game, bool invalid) {
    game.state()["gold"] = 99.0;
    if (invalid)
        game.state()["wallets"].as_object()["diamond"] = 1.5;
    game.combat().wave = 4;
    GameProbe(game).stats()->attack = 2.0;
    game.economy().set_combat_snapshot_hash("h1");
    game.rng().randf();
    GameProbe(game).uid() += 3;
}

// Builds what the saver runs if a reward save fails. The closure owns the snapshot, the old
// generator state and uid counter, and the pending record, because a background save can fail
// after the caller has moved on; the game is held by reference and must outlive the save. The
// pending record ends up as the combat's last_result, and the field form's empty message emits no
// event.
std::function<void()> reward_rollback(GameState &game, Dict snapshot, const Before &b, bool field) {
    Dict pending =
        field ? Dict{{"pending_save", true}, {"field_cycle", true}, {"success", false}, {"stage", 3}}
              : Dict{{"pending_save", true}, {"success", false}, {"stage", 3}, {"boss", false}, {"gold", 0},
                     {"ash_iron", 0},        {"xp", 0}};
    const char *message = field ? "" : PENDING_MESSAGE;
    return [&game, snapshot = std::move(snapshot), rng = b.rng, uid = b.uid, pending, message] {
        game.rollback_transaction(snapshot, rng, uid, pending, message);
    };
}

enum class Form { General, Reward };
// DevFail and ShippedFlag both set the developer switch and differ only in services.development,
// which decides whether it is obeyed. Async lets a reward save finish after the commit call has
// returned.
enum class Mode { Off, Deferred, Sync, DevFail, ShippedFlag, Async };
// Fail makes the rename onto the save file fail; Reject leaves the file calls alone but has edit()
// store an invalid value.
enum class Outcome { Ok, Fail, Reject };

} // namespace

TEST(PathTransaction, CommitBranches) {
    struct Row {
        const char *name;
        Form form;
        Mode mode;
        Outcome outcome;
        bool returns;
        bool kept;        // the edits stand
        bool marked;      // a deferred save is due afterwards
        bool rolled_back; // the reward rollback ran: generator and uid counter back, "reward_pending"
        bool written;     // a new save file generation
    };
    // The two forms differ on a refused save: the general one returns false and restores the
    // snapshot, while the reward one returns true, keeps the edits and leaves a save due. A failed
    // async reward also returns true, because its outcome is not known yet, and is rolled back
    // later.
    const std::vector<Row> rows = {
        {"general off", Form::General, Mode::Off, Outcome::Fail, true, true, false, false, false},
        {"general deferred", Form::General, Mode::Deferred, Outcome::Fail, true, true, true, false, false},
        {"general sync ok", Form::General, Mode::Sync, Outcome::Ok, true, true, false, false, true},
        {"general sync fail", Form::General, Mode::Sync, Outcome::Fail, false, false, false, false, false},
        {"general sync reject", Form::General, Mode::Sync, Outcome::Reject, false, false, false, false,
         false},
        {"general dev fail", Form::General, Mode::DevFail, Outcome::Ok, false, false, false, false, false},
        {"general flag in a shipped build", Form::General, Mode::ShippedFlag, Outcome::Ok, true, true, false,
         false, true},
        {"reward sync ok", Form::Reward, Mode::Sync, Outcome::Ok, true, true, false, false, true},
        {"reward sync reject", Form::Reward, Mode::Sync, Outcome::Reject, true, true, true, false, false},
        {"reward sync fail", Form::Reward, Mode::Sync, Outcome::Fail, false, false, false, true, false},
        {"reward async ok", Form::Reward, Mode::Async, Outcome::Ok, true, true, false, false, true},
        {"reward async reject", Form::Reward, Mode::Async, Outcome::Reject, true, true, true, false, false},
        {"reward async fail", Form::Reward, Mode::Async, Outcome::Fail, true, false, false, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        log_line::TestSink sink;
        GameFixture f;
        f.services.development = row.mode == Mode::DevFail;
        auto game = f.make();
        prepare(*game);
        // This first save makes generation 1, so a row that writes again must show generation 2.
        // It comes before the fault is set, which would make it fail.
        ASSERT_TRUE(json::flag(game->save_game(), "ok"));
        const Before b = remember(*game);
        game->set_auto_save_enabled(row.mode != Mode::Off);
        game->set_defer_saves(row.mode == Mode::Deferred);
        game->set_async_transaction_saves(row.mode == Mode::Async);
        game->set_debug_fail_next_commit(row.mode == Mode::DevFail || row.mode == Mode::ShippedFlag);
        if (row.outcome == Outcome::Fail)
            f.faulty.fail_on(Op::Rename, TX_SAVE);
        const int writes = f.faulty.calls(Op::Write);
        f.rec = {};

        Dict snapshot = game->path_transaction_snapshot();
        edit(*game, row.outcome == Outcome::Reject);
        // A second record is needed because a failed general commit restores the state held in b
        // but keeps the generator and uid counter of this moment.
        const Before after_edit = remember(*game);
        bool returned;
        if (row.form == Form::General)
            returned = game->commit_path_transaction(std::move(snapshot));
        else
            returned =
                game->saver().commit_transaction_save(reward_rollback(*game, std::move(snapshot), b, false));
        EXPECT_EQ(returned, row.returns);
        // An async save must have ended, and its rollback have run, before anything is compared.
        // The fault is lifted only after that, or the rename still to come could succeed.
        game->saver().wait_for_save();
        f.faulty.clear();

        const Before now = remember(*game);
        if (row.kept) {
            if (row.mode == Mode::ShippedFlag) {
                EXPECT_TRUE(game->debug_fail_next_commit()) << "a shipped build ignores the switch";
            }
            EXPECT_EQ(now.state, after_edit.state);
            EXPECT_EQ(now.combat, after_edit.combat);
            EXPECT_EQ(now.hash, "h1");
        } else if (row.rolled_back) {
            EXPECT_EQ(now.state, b.state);
            EXPECT_EQ(now.stats, b.stats);
            EXPECT_EQ(now.hash, "h0");
            EXPECT_EQ(now.rng, b.rng);
            EXPECT_EQ(now.uid, b.uid);
            EXPECT_EQ(text_of(game->combat().phase()), "reward_pending");
            EXPECT_EQ(text_of(game->combat().encounter_phase()), "reward_pending");
            EXPECT_EQ(game->combat().hero_action, HeroAction::Idle);
            EXPECT_TRUE(to_json(game->combat().boss_telegraph).empty());
            EXPECT_EQ(json::whole(game->combat().last_result, "stage"), 3);
            EXPECT_EQ(game->combat().wave, 0) << "the combat record is the snapshot's";
            EXPECT_EQ(f.rec.order, (std::vector<std::string>{"event", "changed"}));
            EXPECT_EQ(f.rec.events.front(), PENDING_MESSAGE);
        } else {
            EXPECT_EQ(now.state, b.state);
            EXPECT_EQ(now.combat, b.combat);
            EXPECT_EQ(now.stats, b.stats);
            if (row.mode == Mode::DevFail) {
                // The developer switch leaves the sample hash, and touches no file.
                EXPECT_EQ(now.hash, "h1");
                EXPECT_EQ(f.faulty.calls(Op::Write), writes);
                // The switch clears itself when it fires, so one setting fails one commit.
                EXPECT_FALSE(game->debug_fail_next_commit());
            } else {
                EXPECT_EQ(now.hash, "h0");
            }
            // Rolls made by a failed general operation stay consumed.
            EXPECT_EQ(now.rng, after_edit.rng);
            EXPECT_EQ(now.uid, after_edit.uid);
        }
        EXPECT_EQ(game->saver().save_pending(), row.marked);
        EXPECT_EQ(generation_of(f.disk, TX_SAVE), row.written ? 2 : 1);
        EXPECT_FALSE(f.disk.exists(TMP));
        if (row.mode == Mode::Off || row.mode == Mode::Deferred) {
            EXPECT_EQ(f.faulty.calls(Op::Write), writes);
        }
    }
}

TEST(PathTransaction, DeferredCommitNeedsNoSnapshot) {
    GameFixture f;
    auto game = f.make();
    game->state() = small_state();
    game->set_defer_saves(true);
    game->state()["gold"] = 50.0;
    // An empty snapshot is enough, since a deferred commit only marks a save as due and has
    // nothing to restore. The idle time stands at 0 and no file appears yet.
    EXPECT_TRUE(game->commit_path_transaction(Dict{}));
    EXPECT_TRUE(game->saver().save_pending());
    EXPECT_EQ(GameProbe(*game).save_idle(), 0.0);
    EXPECT_FALSE(f.disk.exists(TX_SAVE));
}

TEST(PathTransaction, UnwritableFolderWithSavesOffStillCommits) {
    GameFixture f;
    auto game = f.make();
    game->state() = small_state();
    game->set_auto_save_enabled(false);
    // This fault would make a write fail, but with saves off the commit does not write, so it
    // succeeds and the write count stays 0.
    f.faulty.fail_on(Op::Write, TMP);
    Dict snapshot = game->path_transaction_snapshot();
    game->state()["gold"] = 1.0;
    EXPECT_TRUE(game->commit_path_transaction(std::move(snapshot)));
    EXPECT_EQ(json::num(game->state(), "gold"), 1.0);
    EXPECT_EQ(f.faulty.calls(Op::Write), 0);
}

TEST(PathTransaction, DevFailureOnlyHitsTheNextCommit) {
    GameFixture f;
    f.services.development = true;
    auto game = f.make();
    game->state() = small_state();
    game->set_debug_fail_next_commit(true);
    Dict snap = game->path_transaction_snapshot();
    game->state()["gold"] = 1.0;
    EXPECT_FALSE(game->commit_path_transaction(std::move(snap)));
    EXPECT_EQ(json::num(game->state(), "gold"), 30.0);
    // The first snapshot was moved into the failed commit, so a new one is taken. Its commit
    // writes the first save file of this test, hence generation 1.
    snap = game->path_transaction_snapshot();
    game->state()["gold"] = 2.0;
    EXPECT_TRUE(game->commit_path_transaction(std::move(snap)));
    EXPECT_EQ(generation_of(f.disk, TX_SAVE), 1);
}

// The immediate save: written at once even while saves wait, and a failure puts the caller's snapshot
// back without holding any reward or rewinding the generator.
TEST(PathTransaction, SaveNowWritesAtOnceOrPutsTheSnapshotBack) {
    struct Row {
        const char *name;
        Mode mode;
        Outcome outcome;
        bool update_clock;
        bool returns;
        bool written;
    };
    const std::vector<Row> rows = {
        {"saved", Mode::Sync, Outcome::Ok, true, true, true},
        {"saved while saves are deferred", Mode::Deferred, Outcome::Ok, true, true, true},
        {"saved keeping the last-seen clock", Mode::Sync, Outcome::Ok, false, true, true},
        {"saves off", Mode::Off, Outcome::Ok, true, true, false},
        {"the write fails", Mode::Sync, Outcome::Fail, true, false, false},
        {"the written file fails its check", Mode::Sync, Outcome::Reject, true, false, false},
        {"the developer switch", Mode::DevFail, Outcome::Ok, true, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        log_line::TestSink sink;
        GameFixture f;
        f.services.development = row.mode == Mode::DevFail;
        auto game = f.make();
        prepare(*game);
        ASSERT_TRUE(json::flag(game->save_game(), "ok"));
        const Before b = remember(*game);
        const Value last_seen = game->state().at("last_seen");
        // Ten minutes pass so that a rewritten last_seen must differ from the old one; without
        // this step the last check could not tell the two settings of update_clock apart.
        f.clock.advance_seconds(600);
        game->set_auto_save_enabled(row.mode != Mode::Off);
        game->set_defer_saves(row.mode == Mode::Deferred);
        game->set_debug_fail_next_commit(row.mode == Mode::DevFail);
        if (row.outcome == Outcome::Fail)
            f.faulty.fail_on(Op::Rename, TX_SAVE);

        Dict snapshot = game->path_transaction_snapshot();
        edit(*game, row.outcome == Outcome::Reject);
        const Before after_edit = remember(*game);
        EXPECT_EQ(game->save_now(std::move(snapshot), row.update_clock), row.returns);
        f.faulty.clear();

        const Before now = remember(*game);
        EXPECT_EQ(now.state, row.returns ? after_edit.state : b.state);
        EXPECT_EQ(now.stats, row.returns ? after_edit.stats : b.stats);
        EXPECT_EQ(now.rng, after_edit.rng) << "rolls stay consumed";
        EXPECT_EQ(text_of(game->combat().phase()), "fighting") << "no reward is held";
        EXPECT_EQ(generation_of(f.disk, TX_SAVE), row.written ? 2 : 1);
        EXPECT_FALSE(f.disk.exists(TMP));
        EXPECT_FALSE(game->saver().save_pending());
        if (row.written) {
            EXPECT_EQ(game->state().at("last_seen") == last_seen, !row.update_clock);
        }
    }
}

// With field_cycle in the pending record the phase becomes reward_pending, but the encounter
// phase, hero action and telegraph set by prepare() stay, where the ordinary reward rollback
// resets them. Saving synchronously lets the failure show in the call's own result.
TEST(PathTransaction, FieldCycleRollbackKeepsTheEncounter) {
    GameFixture f;
    auto game = f.make();
    prepare(*game);
    const Before b = remember(*game);
    f.faulty.fail_on(Op::Rename, TX_SAVE);
    game->set_async_transaction_saves(false);
    Dict snap = game->path_transaction_snapshot();
    edit(*game, false);
    EXPECT_FALSE(game->saver().commit_transaction_save(reward_rollback(*game, std::move(snap), b, true)));
    EXPECT_EQ(text_of(game->combat().phase()), "reward_pending");
    EXPECT_EQ(text_of(game->combat().encounter_phase()), "terminal");
    EXPECT_EQ(game->combat().hero_action, HeroAction::Attack);
    EXPECT_EQ(game->combat().boss_telegraph.pattern_id, "p1");
    EXPECT_TRUE(json::flag(game->combat().last_result, "field_cycle"));
    EXPECT_TRUE(f.rec.events.empty()) << "the field cycle passes no message";
    EXPECT_EQ(f.rec.changed, 1);
}

// While a reward save runs, a later operation first learns its outcome, so a rollback can never
// discard what the player did after it.
TEST(PathTransaction, FailedAsyncRewardLosesNoLaterOperation) {
    GameFixture f;
    auto game = f.make();
    prepare(*game);
    game->set_defer_saves(true);
    const Before b = remember(*game);
    f.faulty.fail_on(Op::Rename, TX_SAVE);
    Dict snap = game->path_transaction_snapshot();
    edit(*game, false);
    EXPECT_TRUE(game->saver().commit_transaction_save(reward_rollback(*game, std::move(snap), b, false)));
    // Deferral does not hold back a reward save: it is already running here, and the commit has
    // returned true before its failure is known.
    ASSERT_TRUE(SaveProbe(*game).reward_save_in_flight());

    // The player's next operation.
    Dict later = game->path_transaction_snapshot();
    EXPECT_FALSE(SaveProbe(*game).reward_save_in_flight()) << "the snapshot settled the reward first";
    EXPECT_EQ(text_of(game->combat().phase()), "reward_pending");
    game->state()["skill_ranks"] = Dict{{"skill_a", 2}};
    EXPECT_TRUE(game->commit_path_transaction(std::move(later)));
    f.faulty.clear();
    EXPECT_EQ(json::whole(json::rec(game->state(), "skill_ranks"), "skill_a"), 2);
    EXPECT_EQ(json::num(game->state(), "gold"), 30.0);
    EXPECT_TRUE(game->saver().save_pending());
}

TEST(PathTransaction, TickWaitsForARewardSave) {
    GameFixture f;
    auto game = f.make();
    prepare(*game);
    const Before b = remember(*game);
    f.faulty.fail_on(Op::Rename, TX_SAVE);
    Dict snap = game->path_transaction_snapshot();
    edit(*game, false);
    game->saver().commit_transaction_save(reward_rollback(*game, std::move(snap), b, false));
    // One poll is enough to finish the save and run its rollback: nothing is pending afterwards
    // and the reward is held.
    game->saver().poll_save_thread();
    EXPECT_FALSE(game->saver().has_pending_save());
    EXPECT_EQ(text_of(game->combat().phase()), "reward_pending");
}

TEST(PathTransaction, DiscardRemovesTemporaryFile) {
    GameFixture f;
    auto game = f.make();
    // The file is put on the disk directly, with no save behind it, so the removal is tested
    // without an earlier failed commit.
    ASSERT_TRUE(f.disk.write_text(TMP, "left over"));
    game->saver().discard_failed_save_temp();
    EXPECT_FALSE(f.disk.exists(TMP));
    EXPECT_TRUE(game->saver().last_error().empty());
    game->saver().discard_failed_save_temp(); // nothing there: nothing to report
    EXPECT_TRUE(game->saver().last_error().empty());
}
