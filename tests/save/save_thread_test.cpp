// The save thread and the tick's save timing, driven by hand: no test waits on the wall clock. A gated
// file system holds a write in flight where a test needs to act during it.

#include "base/log.h"
#include "save/game_saver.h"
#include "save/save_writer.h"
#include "shop/offers.h"
#include "support/game_fixture.h"
#include "support/game_probe.h"
#include "support/save_probe.h"

#include <gtest/gtest.h>

using namespace test_support;
using Op = FaultyFileSystem::Op;

namespace {

const std::string THREAD_SAVE = GameState::SAVE_FILE_NAME;
// Built from THREAD_SAVE, so it has to stay below it: constants of one file are initialised in the
// order they are declared.
const std::string THREAD_TMP = THREAD_SAVE + ".tmp";

constexpr const char *REJECT_WARNING =
    "Progress could not be saved. You can keep playing; we have been notified.";

// Counts whole messages, not parts of them, so a warning with other words around it does not
// count.
int count(const std::vector<std::string> &v, std::string_view s) {
    return int(std::count(v.begin(), v.end(), s));
}

// A game with a character, set up without loading a file. With deferred saves on, commit_save()
// only marks a save as due, and the write waits for advance_save_timers() or a flush.
std::unique_ptr<GameState> running_game(GameFixture &f) {
    auto game = f.make();
    game->state() = small_state();
    game->set_defer_saves(true);
    return game;
}

// True once a save thread has been started and not yet joined. has_pending_save() is wider, as it
// also covers a save that is due but not started, so the timing checks need this one.
bool in_flight(GameState &game) {
    return GameProbe(game).save_in_flight();
}

} // namespace

// The quiet time ends somewhere above 1.1 and at or below 1.2 seconds: the first step stops short
// of it and the further 0.1 reaches it. Starting the thread takes the due mark off the game, while
// the count and the generation follow once the thread is joined.
TEST(SaveThread, DeferredSaveStartsAfterQuietTime) {
    GameFixture f;
    auto game = running_game(f);
    ASSERT_TRUE(game->saver().commit_save());
    EXPECT_TRUE(game->saver().has_pending_save());
    game->saver().advance_save_timers(1.1);
    EXPECT_FALSE(in_flight(*game));
    game->saver().advance_save_timers(0.1);
    ASSERT_TRUE(in_flight(*game));
    EXPECT_FALSE(game->saver().save_pending()) << "the mark moves to the job";
    EXPECT_TRUE(game->saver().has_pending_save()) << "a thread not yet joined is still pending";
    game->saver().wait_for_save();
    EXPECT_FALSE(game->saver().has_pending_save());
    EXPECT_EQ(game->saver().deferred_save_count(), 1);
    EXPECT_EQ(generation_of(f.disk, THREAD_SAVE), 1);
}

TEST(SaveThread, DeferredSaveStartsAtSixSecondsEvenWithoutQuiet) {
    GameFixture f;
    auto game = running_game(f);
    game->saver().commit_save();
    for (int i = 0; i < 5; ++i) {
        game->saver().advance_save_timers(1.0);
        game->saver().commit_save(); // a change every second keeps the quiet time short
        EXPECT_FALSE(in_flight(*game)) << i;
    }
    // The quiet time stands at 1.0 after this step, still too short, so the start can only come
    // from the six second limit.
    game->saver().advance_save_timers(1.0);
    EXPECT_TRUE(in_flight(*game));
    game->saver().wait_for_save();
    EXPECT_EQ(game->saver().deferred_save_count(), 1);
}

// No commit_save() is made, so nothing is marked as due. The autosave raises the generation but
// not deferred_save_count(), which keeps the two kinds of save apart.
TEST(SaveThread, AutosaveEveryFifteenSecondsWhetherOrNotAnythingChanged) {
    GameFixture f;
    auto game = running_game(f);
    for (int i = 0; i < 14; ++i)
        game->saver().advance_save_timers(1.0);
    EXPECT_FALSE(in_flight(*game));
    game->saver().advance_save_timers(1.0);
    ASSERT_TRUE(in_flight(*game));
    game->saver().wait_for_save();
    EXPECT_EQ(game->saver().deferred_save_count(), 0);
    EXPECT_EQ(game->saver().generation(), 1);
    // The period starts anew after an autosave, so the second one needs another full fifteen
    // seconds.
    for (int i = 0; i < 15; ++i)
        game->saver().advance_save_timers(1.0);
    game->saver().wait_for_save();
    EXPECT_EQ(game->saver().generation(), 2);
}

TEST(SaveThread, NoAutosaveForSandboxesOrWithoutCharacter) {
    GameFixture f;
    auto sandbox = f.make();
    sandbox->state() = small_state();
    sandbox->set_auto_save_enabled(false);
    auto empty = f.make();
    // Twenty seconds is past the autosave period, so a game that was allowed to save would have
    // started by now. The sandbox has a character but autosave turned off; the other game has
    // autosave left on but an empty state.
    for (int i = 0; i < 20; ++i) {
        sandbox->saver().advance_save_timers(1.0);
        empty->saver().advance_save_timers(1.0);
    }
    EXPECT_FALSE(in_flight(*sandbox));
    EXPECT_FALSE(in_flight(*empty));
    EXPECT_FALSE(f.disk.exists(THREAD_SAVE));
}

// With autosave off, a due save gets no thread: advance_save_timers() writes it before returning.
// That is why the count is already 1 without a wait_for_save() in between.
TEST(SaveThread, SandboxFlushesDueSaveOnTheCallingThread) {
    GameFixture f;
    auto game = f.make();
    game->state() = small_state();
    game->set_auto_save_enabled(false);
    game->set_defer_saves(true);
    game->saver().commit_save();
    game->saver().advance_save_timers(1.2);
    EXPECT_FALSE(in_flight(*game));
    EXPECT_EQ(game->saver().deferred_save_count(), 1);
    EXPECT_FALSE(game->saver().save_pending());
}

TEST(SaveThread, ChangeDuringWriteIsSavedByTheNextDeferredSave) {
    GameFixture base;
    // The gate lies between the second fixture's game and the first fixture's file system. Both
    // base and gate are declared before the game, so they outlive any thread that still writes
    // through them.
    GatedFileSystem gate(base.faulty);
    GameFixture f(&gate);
    auto game = running_game(f);
    game->saver().commit_save();
    gate.close_gate();
    game->saver().advance_save_timers(1.2);
    ASSERT_TRUE(in_flight(*game));
    // Makes sure that the writer has reached the gate before the state is changed; otherwise the
    // change could come before the write and the case would not be met.
    gate.wait_for_writer();
    // The player changes something while the file is written.
    game->state()["gold"] = 99.0;
    game->saver().commit_save();
    gate.open_gate();
    game->saver().wait_for_save();
    EXPECT_EQ(game->saver().deferred_save_count(), 1);
    // Settling the first save must not clear the mark set during it. If it did, the 99 gold would
    // stay unsaved until some other change or the next autosave.
    EXPECT_TRUE(game->saver().save_pending()) << "the change made during the write is still due";
    // The quiet time runs from the second commit, so the whole 1.2 seconds are needed again.
    game->saver().advance_save_timers(1.1);
    EXPECT_FALSE(in_flight(*game));
    game->saver().advance_save_timers(0.1);
    ASSERT_TRUE(in_flight(*game));
    game->saver().wait_for_save();
    EXPECT_EQ(game->saver().deferred_save_count(), 2);
    EXPECT_FALSE(game->saver().save_pending());
}

TEST(SaveThread, DueAutosaveWaitsForATickWithoutARunningSave) {
    GameFixture base;
    GatedFileSystem gate(base.faulty);
    GameFixture f(&gate);
    auto game = running_game(f);
    // Set one second short of the autosave period, so that the step of 1.2 below takes it to 15.2
    // and makes both saves due at once.
    GameProbe(*game).save_timer() = 14.0;
    game->saver().commit_save();
    gate.close_gate();
    // The deferred save starts; the autosave falls due in the same tick and must not block on it.
    game->saver().advance_save_timers(1.2);
    ASSERT_TRUE(in_flight(*game));
    // The timer is left past its limit and not put back, which is how the autosave is remembered
    // until the thread is free.
    EXPECT_GE(GameProbe(*game).save_timer(), 15.0);
    game->tick(0.25); // returns while the write is held at the gate
    EXPECT_EQ(game->saver().deferred_save_count(), 0);
    gate.open_gate();
    game->saver().wait_for_save();
    EXPECT_EQ(game->saver().deferred_save_count(), 1);
    // A step of zero seconds adds no time, so this start comes purely from the timer still being
    // over its limit. Only now does the timer go back to 0.
    game->saver().advance_save_timers(0.0);
    ASSERT_TRUE(in_flight(*game)) << "the autosave starts on the first tick without a thread";
    EXPECT_EQ(GameProbe(*game).save_timer(), 0.0);
    game->saver().wait_for_save();
    EXPECT_EQ(game->saver().generation(), 2);
}

TEST(SaveThread, NoSaveTimingWhileARewardIsPending) {
    GameFixture f;
    auto game = running_game(f);
    // The offers due at the first look are opened (and saved) with this commit, not by the poll.
    offers::check(*game);
    game->saver().commit_save();
    put_phase(game->combat(), "reward_pending");
    // Eighty ticks of 0.25 make 20 seconds, beyond the quiet time, the six second limit and the
    // autosave period alike. None of them may start a save while the reward is open.
    for (int i = 0; i < 80; ++i)
        game->tick(0.25);
    EXPECT_FALSE(in_flight(*game));
    EXPECT_FALSE(f.disk.exists(THREAD_SAVE));
    put_phase(game->combat(), "idle");
    // Four ticks give 1.0 second of quiet, too little; the fifth makes it 1.25 and passes the 1.2
    // needed. Time spent in the reward phase therefore does not count.
    for (int i = 0; i < 4; ++i)
        game->tick(0.25);
    EXPECT_FALSE(in_flight(*game)) << "its quiet time starts again";
    game->tick(0.25);
    EXPECT_TRUE(in_flight(*game)) << "the deferred save was waiting";
    game->saver().wait_for_save();
}

TEST(SaveThread, PollJoinsOnlyAFinishedOrRewardSave) {
    GameFixture base;
    GatedFileSystem gate(base.faulty);
    GameFixture f(&gate);
    auto game = running_game(f);
    gate.close_gate();
    game->saver().save_async(true, false);
    gate.wait_for_writer();
    // Were this call to join a running save, it would hang here, because the gate is opened only
    // afterwards.
    game->saver().poll_save_thread(); // still writing: nothing happens, nothing blocks
    EXPECT_TRUE(in_flight(*game));
    gate.open_gate();
    game->saver().wait_for_save();
    EXPECT_FALSE(in_flight(*game));
}

TEST(SaveThread, RejectedDeferredSaveRepeatsAndWarnsOncePerTenMinutes) {
    log_line::TestSink sink;
    GameFixture f;
    auto game = running_game(f);
    // A good save first, so that there is a file on disk which the rejected ones can be shown to
    // leave alone.
    ASSERT_TRUE(json::flag(game->save_game(), "ok"));
    const std::string primary = *f.disk.read_text(THREAD_SAVE);
    // A wallet must hold a whole number, so 1.5 makes the state fail the check before it replaces
    // anything.
    game->state()["wallets"].get_object()["diamond"] = 1.5;
    game->saver().commit_save();
    // A rejected save stays due and is tried again after each quiet time, with a log line per
    // attempt. The warning to the player is held back instead: the three attempts cover 3.6
    // seconds on the clock and show it once.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        game->saver().advance_save_timers(1.2);
        ASSERT_TRUE(in_flight(*game)) << attempt;
        game->saver().wait_for_save();
        EXPECT_EQ(reject_lines(sink), attempt);
        EXPECT_TRUE(game->saver().save_pending());
        EXPECT_FALSE(f.disk.exists(THREAD_TMP));
        f.clock.advance_seconds(1.2);
    }
    EXPECT_EQ(count(f.rec.events, REJECT_WARNING), 1);
    EXPECT_EQ(*f.disk.read_text(THREAD_SAVE), primary);
    // The ten minutes are measured on the game's clock and not by the save timers, so the clock
    // alone is moved here, one millisecond past 600,000.
    f.clock.advance_ms(600'001);
    game->saver().advance_save_timers(1.2);
    game->saver().wait_for_save();
    EXPECT_EQ(count(f.rec.events, REJECT_WARNING), 2);
    EXPECT_EQ(f.rec.events.size(), 2u) << "nothing else is shown";
}

TEST(SaveThread, FailedAutosaveWarnsOnceAndFailedDeferredSaveStaysDue) {
    GameFixture f;
    auto game = running_game(f);
    f.faulty.fail_on(Op::Write, THREAD_TMP);
    game->saver().save_async(true, false);
    game->saver().wait_for_save();
    ASSERT_EQ(f.rec.events.size(), 1u);
    EXPECT_EQ(f.rec.events[0], save_writer::FALLBACK_MESSAGE) << "the file system's words stay in the log";
    // An autosave was not asked for by a change, so its failure leaves no due mark behind.
    EXPECT_FALSE(game->saver().save_pending());
    // Five steps of 1.2 make 6 seconds, enough for a deferred save's limits but well under the
    // fifteen of the autosave.
    for (int i = 0; i < 5; ++i)
        game->saver().advance_save_timers(1.2);
    EXPECT_FALSE(in_flight(*game)) << "a failed autosave is not retried before its period";

    game->saver().commit_save();
    game->saver().advance_save_timers(1.2);
    game->saver().wait_for_save();
    EXPECT_EQ(f.rec.events.size(), 2u);
    EXPECT_TRUE(game->saver().save_pending());
    // The age of the due save is put back to 0 on failure, so the retry waits its time again and a
    // broken disk is not tried on each tick.
    EXPECT_EQ(GameProbe(*game).save_pending_age(), 0.0);
    f.faulty.clear();
    game->saver().advance_save_timers(1.2);
    game->saver().wait_for_save();
    EXPECT_FALSE(game->saver().save_pending());
    EXPECT_EQ(game->saver().deferred_save_count(), 1);
}

// A disk that stays full fails every autosave: the player hears each one, the log each kind once
// until a save goes through again.
TEST(SaveThread, FailedAutosavesAreLoggedOncePerKindUntilASaveGoesThrough) {
    log_line::TestSink sink;
    GameFixture f;
    auto game = running_game(f);
    // Starts an autosave and settles it at once; the outcome is reported when the save is joined,
    // so the log and the events are complete on return.
    auto autosave = [&] {
        game->saver().save_async(true, false);
        game->saver().wait_for_save();
    };
    // Counts log lines by the start of their message, as the text after it comes from the platform
    // and may differ.
    auto logged = [&](std::string_view kind) {
        int n = 0;
        for (const std::string &line : sink.lines())
            n += line.find("Background save failed: " + std::string(kind)) != std::string::npos;
        return n;
    };
    f.faulty.fail_on(Op::Write, TMP);
    for (int i = 0; i < 3; ++i)
        autosave();
    EXPECT_EQ(f.rec.events.size(), 3u);
    EXPECT_EQ(logged("Could not write save: "), 1);
    f.faulty.clear();
    f.faulty.fail_on(Op::Rename, SAVE);
    autosave();
    autosave();
    EXPECT_EQ(logged("Could not replace save: "), 1) << "another kind is logged once of its own";
    EXPECT_EQ(logged("Could not write save: "), 1);
    f.faulty.clear();
    // A save that goes through ends the silence for the kinds already logged, so the next write
    // failure is news again and brings the count to 2.
    autosave();
    ASSERT_TRUE(f.disk.exists(SAVE));
    f.faulty.fail_on(Op::Write, TMP);
    autosave();
    EXPECT_EQ(logged("Could not write save: "), 2) << "logged again once a save went through";
}

TEST(SaveThread, FlushWritesADueSaveAndReportsAFailure) {
    GameFixture f;
    auto game = running_game(f);
    EXPECT_TRUE(game->saver().flush_deferred_save()) << "nothing due";
    EXPECT_FALSE(f.disk.exists(THREAD_SAVE));
    game->saver().commit_save();
    f.faulty.fail_on(Op::Rename, THREAD_SAVE);
    // A flush writes in the call itself and tells the caller how it went. On failure the mark
    // stays, so a later flush or the timers can try again.
    EXPECT_FALSE(game->saver().flush_deferred_save());
    EXPECT_TRUE(game->saver().save_pending());
    ASSERT_EQ(f.rec.events.size(), 1u);
    EXPECT_EQ(f.rec.events[0], save_writer::FALLBACK_MESSAGE);
    f.faulty.clear();
    EXPECT_TRUE(game->saver().flush_deferred_save());
    EXPECT_EQ(game->saver().deferred_save_count(), 1);
    EXPECT_FALSE(game->saver().save_pending());
}

TEST(SaveThread, SavesAreSettledInTheOrderStarted) {
    GameFixture f;
    auto game = running_game(f);
    game->saver().save_async(true, false);
    game->saver().save_async(true, true); // joins the first before it starts
    // The second call settled the first save but has only started its own, so the generation is 1
    // here and 2 after the wait. Of the two, just the one started with a second argument of true
    // counts as deferred.
    EXPECT_EQ(game->saver().generation(), 1);
    game->saver().wait_for_save();
    EXPECT_EQ(game->saver().generation(), 2);
    EXPECT_EQ(game->saver().deferred_save_count(), 1);
    Dict r = game->save_game();
    EXPECT_EQ(json::whole(r, "generation"), 3);
    EXPECT_EQ(generation_of(f.disk, THREAD_SAVE), 3);
}

TEST(SaveThread, DestroyingTheGameWaitsForItsSave) {
    GameFixture f;
    {
        // The game ends with this block while its save may still be running. The fixture lives on
        // outside, so the thread has a disk to write to and the file can be read afterwards.
        auto game = running_game(f);
        game->saver().save_async(true, false);
    }
    EXPECT_EQ(generation_of(f.disk, THREAD_SAVE), 1);
    EXPECT_TRUE(f.rec.events.empty()) << "the outcome is dropped";
}

TEST(SaveThread, ThreadWorksOnItsOwnCopy) {
    GameFixture base;
    GatedFileSystem gate(base.faulty);
    GameFixture f(&gate);
    auto game = running_game(f);
    gate.close_gate();
    game->saver().save_async(false, false);
    gate.wait_for_writer();
    // Changed while the writer is held at the gate. The thread must write from its snapshot, so
    // neither this value nor the erased entry may show up in the file.
    game->state()["gold"] = 777.0;
    game->state().erase("wallets");
    gate.open_gate();
    game->saver().wait_for_save();
    // The file lies on the disk of base, where the gate passes its writes on to.
    json::Parsed env = json::parse(*base.disk.read_text(THREAD_SAVE));
    json::Parsed payload = json::parse(json::text(env.value.get_object(), "payload"));
    EXPECT_EQ(json::num(payload.value.get_object(), "gold"), 30.0);
    EXPECT_TRUE(payload.value.get_object().contains("wallets"));
}

TEST(SaveThread, ReadOnlySessionRunsTheTimersWithoutFiles) {
    GameFixture f;
    auto game = running_game(f);
    // Set after the game was made, so the mode has to be looked up when saving and not kept from
    // construction.
    f.save_mode.read_only = true;
    game->saver().commit_save();
    game->saver().advance_save_timers(1.2);
    game->saver().wait_for_save();
    // The timer already holds 1.2 from the step above, so the autosave comes due on the fourteenth
    // step at 15.2. That gives generation 2: one deferred save and one autosave.
    for (int i = 0; i < 15; ++i)
        game->saver().advance_save_timers(1.0);
    game->saver().wait_for_save();
    EXPECT_EQ(game->saver().deferred_save_count(), 1);
    EXPECT_EQ(game->saver().generation(), 2);
    EXPECT_FALSE(f.disk.exists(THREAD_SAVE));
    EXPECT_FALSE(f.disk.exists(THREAD_TMP));
    EXPECT_TRUE(f.rec.events.empty());
    // The next real save reads the old file again before trusting it.
    EXPECT_FALSE(SaveProbe(*game).primary_is_our_verified_write());
}

TEST(SaveThread, WipeJoinsARunningSaveFirst) {
    GameFixture f;
    auto game = running_game(f);
    game->saver().commit_save();
    game->saver().advance_save_timers(1.2);
    ASSERT_TRUE(in_flight(*game));
    // Leaves a second save due behind the running one, so the wipe has to drop the mark as well as
    // join the thread. A thread left running could put the save file back after it was removed.
    game->saver().commit_save();
    game->saver().wipe_local_save();
    EXPECT_FALSE(game->saver().has_pending_save());
    EXPECT_FALSE(f.disk.exists(THREAD_SAVE));
    EXPECT_FALSE(f.disk.exists(THREAD_SAVE + ".bak"));
    EXPECT_TRUE(game->state().empty());
    // Past every save limit, but the state is now empty and there is no mark left, so neither kind
    // of save starts.
    for (int i = 0; i < 20; ++i)
        game->saver().advance_save_timers(1.0);
    EXPECT_FALSE(in_flight(*game)) << "nothing left to save";
}
