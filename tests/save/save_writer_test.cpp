/*
 * Checks how a game state becomes a save file and what is left on disk when a step fails. A save
 * sets its own keys in the state, prints it into an envelope with a digest, writes that to `.tmp`,
 * reads it back, keeps the old file as `.bak` and renames `.tmp` into place. Background saves take
 * the same way from a snapshot that shares unchanged entries with the one before, trusting a stamp
 * on each entry. The cases run on a fixture whose faulty file system can fail a chosen operation
 * on a chosen path, while the plain disk below it shows what was really written.
 */
#include "base/log.h"
#include "save/game_saver.h"
#include "save/save_reader.h"
#include "save_builder.h"
#include "support/game_fixture.h"
#include "support/game_probe.h"
#include "support/late_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <sys/stat.h>

using namespace test_support;
using Op = FaultyFileSystem::Op;

namespace {

const std::string SAVE = GameState::SAVE_FILE_NAME;
// TMP and BAK are made from SAVE and must stay below it, because constants in one file are
// initialised in order.
const std::string TMP = SAVE + ".tmp";
const std::string BAK = SAVE + ".bak";

// The inode tells whether two paths are the same file, which equal contents cannot: a byte for
// byte copy would have another number. It gives 0 when the path cannot be examined.
ino_t writer_test_inode(FileSystem &files, const std::string &path) {
    struct stat st;
    return ::stat(files.absolute(path).c_str(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

// A refusal is returned to the caller and shown nowhere else: there is no event for the player,
// and not even `.tmp` is begun.
TEST(SaveWriter, EmptyStateIsRefusedWithoutTouchingFiles) {
    GameFixture f;
    auto game = f.make();
    Dict r = game->save_game();
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "No character to save.");
    EXPECT_EQ(f.faulty.calls(Op::Write), 0);
    EXPECT_TRUE(f.rec.events.empty());
}

TEST(SaveWriter, SandboxWithoutSavePathWritesNothing) {
    GameFixture f;
    auto game = f.make();
    // The state is filled so that the refusal cannot be put down to a missing character. The
    // background way has to refuse too, and leave no save pending.
    game->state() = small_state();
    game->set_save_path("");
    EXPECT_FALSE(json::flag(game->save_game(), "ok"));
    game->saver().save_async(true, false);
    EXPECT_FALSE(game->saver().has_pending_save());
    EXPECT_EQ(f.faulty.calls(Op::Write), 0);
    EXPECT_EQ(game->saver().generation(), 0);
}

TEST(SaveWriter, TwoSavesKeepThePreviousAsBackup) {
    GameFixture f;
    auto game = f.make();
    game->state() = small_state();
    // Saves count on from the given generation: with 5 set, the first writes 6 and the second 7,
    // so the backup must hold 6.
    game->saver().set_generation(5);
    ASSERT_TRUE(json::flag(game->save_game(), "ok"));
    const std::string first = *f.disk.read_text(SAVE);
    // Taken before the second save, to be found again under the backup's name afterwards.
    const ino_t first_file = writer_test_inode(f.disk, SAVE);
    Dict second = game->save_game();
    ASSERT_TRUE(json::flag(second, "ok"));
    EXPECT_EQ(json::text(second, "message"), "Game saved.");
    EXPECT_EQ(json::whole(second, "generation"), 7);
    EXPECT_EQ(generation_of(f.disk, SAVE), 7);
    EXPECT_EQ(generation_of(f.disk, BAK), 6);
    // The backup is the earlier save file itself, which writing the new one left as it was.
    EXPECT_EQ(*f.disk.read_text(BAK), first);
    EXPECT_EQ(writer_test_inode(f.disk, BAK), first_file);
    EXPECT_NE(writer_test_inode(f.disk, SAVE), first_file);
    EXPECT_FALSE(f.disk.exists(TMP));
    EXPECT_EQ(game->saver().generation(), 7);
    // The four keys set just before printing.
    EXPECT_EQ(json::whole(game->state(), "save_generation"), 7);
    // Nothing has drawn from the generator since the save, so its present state must equal the one
    // stored.
    EXPECT_EQ(json::text(game->state(), "rng_state"), game->rng().state_text());
    EXPECT_EQ(json::whole(game->state(), "uid_counter"), GameProbe(*game).uid());
    // Stored in whole seconds, while the clock counts milliseconds.
    EXPECT_EQ(json::whole(game->state(), "last_seen"), int64_t(f.clock.unix_ms() / 1000));
}

TEST(SaveWriter, EnvelopeHoldsSortedPayloadWithItsDigest) {
    GameFixture f;
    auto game = f.make();
    game->state() = small_state();
    // A value no clock would give, so that any update of it by the save shows.
    game->state()["last_seen"] = 123;
    ASSERT_TRUE(json::flag(game->save_game(false), "ok"));
    json::Parsed env = json::parse(*f.disk.read_text(SAVE));
    ASSERT_TRUE(env.ok());
    const Dict &e = env.value.get_object();
    EXPECT_EQ(json::whole(e, "version"), 4);
    // The payload is a string inside the envelope, not a nested record. The digest therefore
    // covers its exact characters, and a reader can check them before parsing.
    const std::string payload = json::text(e, "payload");
    EXPECT_EQ(json::text(e, "checksum"), digest::sha256_hex(payload));
    // The save writes its own keys into the live state before printing, so state and payload still
    // agree afterwards.
    EXPECT_EQ(payload, json::print_sorted(game->state()).text);
    // Printing the parsed envelope again gives the same text, so the file as a whole is in the
    // sorted form too.
    EXPECT_EQ(*f.disk.read_text(SAVE), json::print_sorted(env.value).text);
    EXPECT_EQ(json::whole(game->state(), "last_seen"), 123) << "no clock update was asked for";
}

// A background save copies only the entries that changed since the last one and shares the rest;
// what it writes is what a save on the main thread writes of the same state.
TEST(SaveWriter, BackgroundSnapshotSharesWhatDidNotChange) {
    SavedState state(small_state());
    // With no earlier snapshot to share from, each entry is copied.
    auto first = save::_take_snapshot(state, nullptr);
    state["gold"] = 1234.5;
    // Changes a list in place, without assigning the entry anew; the snapshot has to notice this
    // as well.
    json::list_mut(state, "first_clears").emplace_back(1);
    auto second = save::_take_snapshot(state, first.get());
    // No key was added or removed, so the pieces of both snapshots line up by index. The
    // comparison further down relies on that.
    ASSERT_EQ(second->pieces.size(), state.size());
    for (size_t i = 0; i < second->pieces.size(); ++i) {
        const StateSnapshot::Piece &p = second->pieces[i];
        SCOPED_TRACE(p.key);
        EXPECT_EQ(p.key, std::string_view(state.begin()[i].key()));
        EXPECT_TRUE(json::identical(*p.value, state.begin()[i].value()));
        const bool changed = p.key == "gold" || p.key == "first_clears";
        // Compares the pointers, not the values: an untouched entry must be the very same object
        // as in the first snapshot, a changed one a new object.
        EXPECT_EQ(p.value == first->pieces[i].value, !changed);
    }
    // 42 and 42.0 print apart: an entry that changed only so is copied too.
    state["level"] = 1.0;
    // A comparison by numeric value would find the level unchanged and share the old integer
    // piece, and the file would then differ from a save on the main thread.
    auto third = save::_take_snapshot(state, second.get());
    for (const StateSnapshot::Piece &p : third->pieces)
        if (p.key == "level")
            EXPECT_TRUE(p.value->is_double());

    GameFixture f;
    auto game = f.make();
    game->state() = small_state();
    game->saver().save_async(false, false);
    game->saver().wait_for_save();
    game->state()["gold"] = 99.0;
    // The second background save is the one that can share pieces with an earlier snapshot, which
    // is why two are made.
    game->saver().save_async(false, false);
    game->saver().wait_for_save();
    ASSERT_TRUE(game->saver().last_error().empty()) << game->saver().last_error();
    const std::string background = *f.disk.read_text(SAVE);
    SaveJob job;
    // The generation is part of the text, so the job gets the one last saved; otherwise the two
    // texts would differ there.
    job.generation = game->saver().generation();
    ASSERT_EQ(save::_encode_job(job, game->state()), "");
    EXPECT_EQ(background, job.text);
}

namespace {

// The save file's state as the next load reads it.
Dict saved_payload(GameFixture &f) {
    // The envelope is parsed first and the payload string inside it second. When either does not
    // parse, the result is an empty record, which cannot equal the filled states it is compared
    // with.
    json::Parsed env = json::parse(*f.disk.read_text(SAVE));
    if (!env.ok())
        return {};
    json::Parsed payload = json::parse(json::text(env.value.get_object(), "payload"));
    return payload.ok() && payload.value.is_object() ? payload.value.get_object() : Dict{};
}

// A background save of the live state, waited for; the state as it was when the save started.
Dict save_in_background(GameState &game) {
    game.saver().save_async(false, false);
    // Copied after the save has started, so that it holds the keys the save itself sets, such as
    // save_generation, and before the wait, so that it is the state the thread was given.
    Dict live = game.state().view();
    game.saver().wait_for_save();
    return live;
}

} // namespace

// A background save trusts, without comparing, every entry whose stamp did not move: each way of
// writing the state must reach the next save, including a write through a reference kept past a save.
TEST(SaveWriter, EveryWayOfWritingTheStateReachesTheNextBackgroundSave) {
    // Each row writes to the state in one way. A way that failed to move the entry's stamp would
    // let the next background save reuse the old piece, and the file would miss the change.
    struct Row {
        const char *name;
        std::function<void(GameState &)> write;
    };
    const std::vector<Row> rows = {
        {"operator[]", [](GameState &g) { g.state()["gold"] = 7.0; }},
        {"at", [](GameState &g) { g.state().at("level") = 3; }},
        {"if_contains", [](GameState &g) { g.state().if_contains("wallets")->as_object()["diamond"] = 4; }},
        {"find_kept",
         [](GameState &g) {
             // Position handed to find_kept by reference, so it needs a variable of its own.
             size_t at = 0;
             *g.state().find_kept("gold", at) = 8.0;
         }},
        {"emplace", [](GameState &g) { g.state().emplace("fresh_entry", 1); }},
        {"rec_mut", [](GameState &g) { json::rec_mut(g.state(), "wallets")["diamond"] = 5; }},
        {"list_mut", [](GameState &g) { json::list_mut(g.state(), "first_clears").emplace_back(1); }},
        {"erase", [](GameState &g) { g.state().erase("wallets"); }},
        {"erase_stable", [](GameState &g) { json::erase_stable(g.state(), "wallets"); }},
        {"the whole record", [](GameState &g) { json::rec_mut(g.state().edit(), "wallets")["diamond"] = 6; }},
        {"a reference kept past a save",
         [](GameState &g) {
             // The reference is taken before the save and written after it. The state sees no call
             // at the moment of the write, so it cannot wait for one to learn that the entry may
             // have changed.
             Value &gold = g.state()["gold"];
             save_in_background(g);
             gold = 9.0;
         }},
        {"a record kept past two saves",
         [](GameState &g) {
             // One save after the reference was handed out is not enough to trust the entry again:
             // the same record is written after the first save and once more after the second.
             Dict &wallets = json::rec_mut(g.state(), "wallets");
             save_in_background(g);
             wallets["diamond"] = 10;
             save_in_background(g);
             wallets["diamond"] = 11;
         }},
        {"a new state", [](GameState &g) { g.state() = Dict(g.state().view()); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new game and disk for each row, so no stamp or snapshot is carried over from the row
        // before.
        GameFixture f;
        auto game = f.make();
        game->state() = small_state();
        // Two saves of a still state: every entry is then trusted without comparing.
        save_in_background(*game);
        save_in_background(*game);
        row.write(*game);
        const Dict live = save_in_background(*game);
        // Checked before the file is read, because after a failed save the file would still be the
        // previous one and the comparison would point at the wrong cause.
        ASSERT_TRUE(game->saver().last_error().empty()) << game->saver().last_error();
        EXPECT_EQ(saved_payload(f), live);
    }
}

// Through a long stretch of play and the operations a player runs between saves, every background
// save writes the live state as it was when the save started.
TEST(SaveWriter, BackgroundSavesWriteTheLiveStateThroughPlayAndOperations) {
    GameFixture f;
    auto game = f.make();
    GameState &g = *game;
    ASSERT_TRUE(json::flag(g.new_game("female", "class_muhurcu"), "ok"));
    late_game_with_skills(g);
    // Only what the shipped content knows, so that every save of it is a valid one.
    keep_to_shipped_content(g);
    // Kept as a copied string, since the steps below change the inventory and a reference into it
    // might not last. The list needs at least eight items for this index.
    const std::string uid = json::text(json::list(g.state(), "inventory").at(7).as_object(), "uid");
    // Moves the game and the clock by the same thirtieth of a second, so that timers and
    // timestamps agree: 600 steps are 20 seconds of play.
    auto play = [&f](GameState &game, int steps) {
        for (int i = 0; i < steps; ++i) {
            game.tick(1.0 / 30.0);
            f.clock.advance_seconds(1.0 / 30.0);
        }
    };
    struct Step {
        const char *name;
        std::function<void(GameState &)> run;
    };
    // The order matters, as each step goes on from the state the one before has left: the boss
    // follows the fight on the stage begun first, and the last entry starts combat again after the
    // stop. What an operation returns is not looked at; the question is whether the file matches
    // the state.
    const std::vector<Step> steps = {
        {"a stage begun", [](GameState &game) { game.begin_stage(1199); }},
        {"a fight", [&](GameState &game) { play(game, 600); }},
        {"a boss fight",
         [&](GameState &game) {
             game.begin_stage_boss();
             play(game, 300);
         }},
        {"training",
         [](GameState &game) {
             // Gives the player the means for the training that follows.
             game.state()["gold"] = 1.0e12;
             game.train("attack");
         }},
        {"an upgrade", [&](GameState &game) { game.upgrade(uid); }},
        {"an item locked", [&](GameState &game) { game.set_locked(uid, true); }},
        {"an item worn", [&](GameState &game) { game.equip(uid); }},
        {"a forge", [](GameState &game) { game.forge(); }},
        {"auto skills off", [](GameState &game) { game.set_auto_skills(false); }},
        {"a slot cleared",
         [](GameState &game) {
             // Read through a const reference, so looking at the slots is not itself a write. The
             // slot's text is copied into a string before the call, which changes the list that it
             // lies in.
             const List &slots = json::list(game.state(), "skill_slots");
             if (!slots.empty() && slots.at(0).is_string())
                 game.clear_skill_slot(std::string(slots.at(0).get_string()));
         }},
        {"offline hours",
         [](GameState &game) {
             game.grant_offline_hours(2);
             game.claim_offline();
         }},
        {"a profile", [](GameState &game) { game.update_player_profile("Ashen", ""); }},
        {"stopped", [](GameState &game) { game.stop_combat(); }},
        {"more play",
         [&](GameState &game) {
             game.begin_stage(1200);
             play(game, 900);
         }},
    };
    // Gives the first step an earlier snapshot to share from, as all later ones have.
    save_in_background(g);
    // The second round meets entries that were already changed and saved once, such as an item
    // that is locked and worn by then.
    for (int round = 0; round < 2; ++round) {
        for (const Step &step : steps) {
            SCOPED_TRACE(std::string(step.name) + ", round " + std::to_string(round));
            step.run(g);
            // Play can start saves of its own: 600 steps are 20 seconds, past the autosave period.
            // Such a save is settled here, so the one compared below is the one begun by
            // save_in_background.
            g.saver().wait_for_save();
            const Dict live = save_in_background(g);
            ASSERT_TRUE(g.saver().last_error().empty()) << g.saver().last_error();
            EXPECT_EQ(saved_payload(f), live);
        }
    }
}

// A fight writes only the few small entries it changes, so the saves between fights copy those and
// trust the rest; an entry a kill merely reads (the inventory, the ranks) keeps its stamp.
TEST(SaveWriter, AFightLeavesTheStampsOfWhatItOnlyReads) {
    GameFixture f;
    auto game = f.make();
    GameState &g = *game;
    ASSERT_TRUE(json::flag(g.new_game("female", "class_muhurcu"), "ok"));
    late_game_with_skills(g);
    // Begun before the stamps are noted, so that what starting a stage writes does not count
    // against the fight.
    ASSERT_TRUE(json::flag(g.begin_stage(1199), "ok"));
    // Entries a fight looks up but has no reason to write. Reading one of them through a call
    // meant for writing would move its stamp and have the next save compare it again for nothing.
    const char *read_only[] = {"inventory", "skill_ranks", "skill_slots", "training", "settings"};
    std::vector<uint64_t> before;
    for (const char *key : read_only)
        before.push_back(g.state().stamp(key));
    const double gold = json::num(g.state(), "gold");
    for (int i = 0; i < 600; ++i) {
        g.tick(1.0 / 30.0);
        f.clock.advance_seconds(1.0 / 30.0);
    }
    // Without this, a fight in which nothing was killed would keep all stamps and prove nothing.
    ASSERT_GT(json::num(g.state(), "gold"), gold) << "the fight paid nothing";
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(g.state().stamp(read_only[i]), before[i]) << read_only[i];
}

TEST(SaveWriter, ReplacedPrimaryThatDoesNotReadIsNotBackedUp) {
    GameFixture f;
    auto game = f.make();
    game->state() = small_state();
    ASSERT_TRUE(json::flag(game->save_game(), "ok"));
    ASSERT_TRUE(json::flag(game->save_game(), "ok"));
    // After two saves the backup holds generation 1 and the save file generation 2.
    const std::string good_backup = *f.disk.read_text(BAK);
    // Someone else replaced the save file with a damaged envelope of another size.
    Dict other = small_state();
    other["gold"] = 123456.0;
    // The envelope claims generation 99 but is damaged. Keeping it as the backup would push out
    // the last good earlier copy.
    ASSERT_TRUE(f.disk.write_text(SAVE, envelope(other, 99, false)));
    ASSERT_TRUE(json::flag(game->save_game(), "ok"));
    EXPECT_EQ(*f.disk.read_text(BAK), good_backup);
    // The count goes on from the game's own 2, not from the 99 found in the file.
    EXPECT_EQ(generation_of(f.disk, SAVE), 3);
}

// Each failure leaves the save file as it was, with the message the player sees. `.tmp` is gone, except
// when the disk failed to read back a complete one: it stays as the newest copy for the next load.
TEST(SaveWriter, FailureTable) {
    // A row names the operation that fails and what the disk must look like afterwards. The last
    // three fields also pin the order of a save: written and read back first, then the backup,
    // then the rename.
    struct Row {
        const char *name;
        Op op;
        std::string path;
        std::string message_prefix;
        bool filled; // the platform's text fills a placeholder after the prefix
        // True for the rename alone: by then the backup has been made from the current save file,
        // so it equals the primary. A failure further up leaves the older backup in place.
        bool backup_refreshed;
        bool tmp_kept;
    };
    const std::string fallback = save_writer::FALLBACK_MESSAGE;
    const std::vector<Row> rows = {
        {"open", Op::Write, TMP, "Could not write save: ", true, false, false},
        {"read-back read", Op::Read, TMP, fallback, false, false, true},
        {"read-back exists", Op::Exists, TMP, fallback, false, false, true},
        {"backup", Op::Keep, BAK, "Could not write save backup: ", true, false, false},
        {"rename", Op::Rename, SAVE, "Could not replace save: ", true, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        log_line::TestSink sink;
        GameFixture f;
        auto game = f.make();
        game->state() = small_state();
        ASSERT_TRUE(json::flag(game->save_game(), "ok"));
        // Another amount of gold for each save, so that primary and backup differ and a mix-up
        // between them shows.
        game->state()["gold"] = 31.0;
        ASSERT_TRUE(json::flag(game->save_game(), "ok"));
        const std::string primary = *f.disk.read_text(SAVE);
        const std::string backup = *f.disk.read_text(BAK);
        // An old `.tmp` left by a crash.
        ASSERT_TRUE(f.disk.write_text(TMP, "partial"));
        game->state()["gold"] = 32.0;
        f.faulty.fail_on(row.op, row.path);
        // The third save of this game. The first went into the backup as generation 1, the second
        // is the save file with 2, and this one fails as 3.
        Dict r = game->save_game();
        f.faulty.clear();
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_TRUE(json::text(r, "message").starts_with(row.message_prefix)) << json::text(r, "message");
        // One comparison for both kinds of message. "Could not write save: " has 22 characters, so
        // a filled message needs at least 23; for a message without a placeholder the added 1 lets
        // an equal length pass.
        EXPECT_GT(json::text(r, "message").size() + (row.filled ? 0 : 1), row.message_prefix.size())
            << "the platform's text fills the placeholder";
        EXPECT_EQ(game->saver().last_error(), json::text(r, "message"));
        // Kept apart from a rejected state, since the two lead to different warnings and only a
        // rejection is logged as one.
        EXPECT_FALSE(game->saver().last_save_rejected_by_validation()) << "a disk fault is no rejection";
        EXPECT_EQ(reject_lines(sink), 0);
        EXPECT_EQ(*f.disk.read_text(SAVE), primary);
        EXPECT_EQ(*f.disk.read_text(BAK), row.backup_refreshed ? primary : backup);
        EXPECT_EQ(f.disk.exists(TMP), row.tmp_kept);
        if (row.tmp_kept) {
            // Generation 3 shows that the kept file is the complete new save and not the "partial"
            // text left there before.
            EXPECT_EQ(generation_of(f.disk, TMP), 3);
        }
        // A failed save does not use up its generation; the next one tries 3 again.
        EXPECT_EQ(game->saver().generation(), 2);
    }
}

TEST(SaveWriter, FailedCleanupIsAppendedToTheError) {
    GameFixture f;
    auto game = f.make();
    game->state() = small_state();
    // Two faults at once: the rename fails, and so does the removal of `.tmp` that follows it. The
    // first error must stay in front, as it says why the save failed, with the cleanup's own error
    // after it.
    f.faulty.fail_on(Op::Rename, SAVE);
    f.faulty.fail_on(Op::Remove, TMP);
    Dict r = game->save_game();
    EXPECT_FALSE(json::flag(r, "ok"));
    const std::string message = json::text(r, "message");
    EXPECT_TRUE(message.starts_with("Could not replace save: ")) << message;
    EXPECT_NE(message.find(" Temporary save cleanup failed: "), std::string::npos) << message;
    EXPECT_TRUE(f.disk.exists(TMP));
}

TEST(SaveWriter, InvalidStateNeverReachesTheDisk) {
    // A fraction, a negative amount and one just above a trillion: three ways for a wallet to be
    // out of bounds. The cap itself is still accepted, as the wallet test below shows.
    for (double bad : {1.5, -1.0, 1'000'000'000'001.0}) {
        SCOPED_TRACE(bad);
        log_line::TestSink sink;
        GameFixture f;
        auto game = f.make();
        game->state() = small_state();
        ASSERT_TRUE(json::flag(game->save_game(), "ok"));
        // Two saves, so that a backup exists as well and both files can be shown to stay as they
        // were.
        ASSERT_TRUE(json::flag(game->save_game(), "ok"));
        const std::string primary = *f.disk.read_text(SAVE);
        const std::string backup = *f.disk.read_text(BAK);
        game->state()["wallets"].get_object()["diamond"] = bad;
        Dict r = game->save_game();
        EXPECT_EQ(json::text(r, "message"),
                  "Temporary save verification failed. Your previous save is safe.");
        EXPECT_TRUE(game->saver().last_save_rejected_by_validation());
        EXPECT_EQ(*f.disk.read_text(SAVE), primary);
        EXPECT_EQ(*f.disk.read_text(BAK), backup);
        EXPECT_FALSE(f.disk.exists(TMP));
        EXPECT_EQ(reject_lines(sink), 1);
        // The log names the entry by its path, while the player's message stays general.
        EXPECT_TRUE(sink.contains("wallets.diamond"));
    }
}

// A game at the last generation cannot save above it: the save fails, saying so, and nothing is
// written. The state is not at fault, so it is no rejection.
TEST(SaveWriter, SaveAtTheLastGenerationFailsSayingWhy) {
    log_line::TestSink sink;
    GameFixture f;
    auto game = f.make();
    game->state() = small_state();
    // Puts the game at the limit directly; the next save would need a generation one above it.
    game->saver().set_generation(MAX_SAVE_GENERATION);
    Dict r = game->save_game();
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), save_writer::LAST_GENERATION);
    EXPECT_NE(json::text(r, "message").find("reached its last generation"), std::string::npos);
    EXPECT_FALSE(game->saver().last_save_rejected_by_validation());
    // The count stays at the limit and does not wrap or start over, which would make a new save
    // look older than those before it.
    EXPECT_EQ(game->saver().generation(), MAX_SAVE_GENERATION);
    EXPECT_FALSE(f.disk.exists(SAVE));
    EXPECT_FALSE(f.disk.exists(TMP));
    // An autosave hears the same reason.
    f.rec.events.clear();
    game->saver().save_async(true, false);
    game->saver().wait_for_save();
    // Compares the whole list, so the reason is shown exactly once and no general message comes
    // with it.
    EXPECT_EQ(f.rec.events, std::vector<std::string>{save_writer::LAST_GENERATION});
    EXPECT_TRUE(sink.contains(std::string("Background save failed: ") + save_writer::LAST_GENERATION));
    EXPECT_FALSE(f.disk.exists(SAVE));
}

TEST(SaveWriter, WalletAtTheCapIsWritten) {
    GameFixture f;
    auto game = f.make();
    game->state() = small_state();
    // The limit is inclusive: exactly the cap is a valid balance.
    game->state()["wallets"].get_object()["diamond"] = GameState::CURRENCY_CAP;
    EXPECT_TRUE(json::flag(game->save_game(), "ok"));
}

TEST(SaveWriter, NonFiniteNumberFailsAsRejectionNamingItsKey) {
    log_line::TestSink sink;
    GameFixture f;
    auto game = f.make();
    game->state() = small_state();
    // JSON has no way to write infinity, so the state cannot be printed. It is still treated as
    // the state's fault and not the disk's, and the log names the key.
    game->state()["gold"] = std::numeric_limits<double>::infinity();
    Dict r = game->save_game();
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_TRUE(game->saver().last_save_rejected_by_validation());
    EXPECT_TRUE(sink.contains("MORVANE_SAVE_REJECT"));
    EXPECT_TRUE(sink.contains("gold"));
    EXPECT_FALSE(f.disk.exists(SAVE));
    EXPECT_FALSE(f.disk.exists(TMP));
}

TEST(SaveWriter, ReadOnlySessionSucceedsWithoutFiles) {
    GameFixture f;
    auto game = f.make();
    game->state() = small_state();
    // The save takes its usual course, with the same message and a counted generation, and leaves
    // out just the files.
    f.save_mode.read_only = true;
    Dict r = game->save_game();
    EXPECT_EQ(json::text(r, "message"), "Game saved.");
    EXPECT_EQ(game->saver().generation(), 1);
    // A length of -1 means that no file is remembered as the game's own write. Remembering one
    // here would let a later real save trust a file this session did not write.
    EXPECT_EQ(GameProbe(*game).verified_primary_length(), -1);
    EXPECT_FALSE(f.disk.exists(SAVE));
    EXPECT_FALSE(f.disk.exists(TMP));
    EXPECT_EQ(f.faulty.calls(Op::Write), 0);
}

// Two apps in one process: saving off in one leaves the other's saves, and an app without a mode,
// writing.
TEST(SaveWriter, ReadOnlySessionStaysWithItsApp) {
    GameFixture quiet, other;
    quiet.save_mode.read_only = true;
    // A copy of the second app's services without a save mode. It shares that app's disk, and a
    // missing mode has to mean that saving is on.
    GameServices no_mode = other.services;
    no_mode.save_mode = nullptr;
    auto silent = quiet.make();
    auto writing = other.make();
    auto plain = std::make_unique<GameState>(no_mode);
    for (GameState *g : {silent.get(), writing.get(), plain.get()})
        g->state() = small_state();
    EXPECT_TRUE(json::flag(silent->save_game(), "ok"));
    EXPECT_FALSE(quiet.disk.exists(SAVE));
    EXPECT_FALSE(writing->read_only_session());
    EXPECT_TRUE(json::flag(writing->save_game(), "ok"));
    ASSERT_TRUE(other.disk.exists(SAVE));
    // Both games write to this disk, so the first one's file is removed; otherwise the last check
    // would pass without the third game writing.
    other.disk.remove(SAVE);
    EXPECT_TRUE(json::flag(plain->save_game(), "ok"));
    EXPECT_TRUE(other.disk.exists(SAVE));
}

TEST(SaveWriter, OwnVerifiedWriteIsTrustedWithoutRereading) {
    GameFixture f;
    auto game = f.make();
    game->state() = small_state();
    ASSERT_TRUE(json::flag(game->save_game(), "ok"));
    // Noted after the first save, so the difference below belongs to the second save alone.
    const int reads = f.faulty.calls(Op::Read);
    ASSERT_TRUE(json::flag(game->save_game(), "ok"));
    // Only the read-back of `.tmp`; the save file is our own last write.
    EXPECT_EQ(f.faulty.calls(Op::Read) - reads, 1);
    // The backup was still taken, so leaving out the reading does not mean leaving out the copy.
    EXPECT_EQ(generation_of(f.disk, BAK), 1);
}

TEST(SaveWriter, WipeRemovesLocalCopiesButKeepsCloudAndAccountCopies) {
    GameFixture f;
    auto game = f.make();
    game->state() = small_state();
    ASSERT_TRUE(json::flag(game->save_game(), "ok"));
    // Each copy may also have left its part file, when the process died while copying.
    const std::vector<std::string> removed = {SAVE + ".tmp",
                                              SAVE + ".bak",
                                              SAVE + ".bak.part",
                                              SAVE + ".active",
                                              SAVE + ".active.tmp",
                                              SAVE + ".unrepaired",
                                              SAVE + ".unrepaired.part",
                                              SAVE + ".pre_cloud.bak",
                                              SAVE + ".pre_cloud.bak.part",
                                              SAVE + ".pre106",
                                              SAVE + ".bak.pre106",
                                              SAVE + ".cloud.pre106.json",
                                              SAVE + ".cloud_unreadable.json",
                                              SAVE + ".v2.premigration",
                                              SAVE + ".v3.premigration",
                                              SAVE + ".v3.premigration.part"};
    // SAVE.cloud stays although SAVE.cloud.pre106.json goes, so matching on the beginning of the
    // name alone would remove too much.
    const std::vector<std::string> kept = {SAVE + ".cloud", SAVE + ".acct_0123456789abcdef", "other.json"};
    for (const auto &p : removed)
        ASSERT_TRUE(f.disk.write_text(p, "x"));
    for (const auto &p : kept)
        ASSERT_TRUE(f.disk.write_text(p, "x"));
    // Set by hand, since save_game() leaves nothing due; the wipe must drop the mark, or the empty
    // game would keep a save pending.
    GameProbe(*game).save_pending() = true;
    game->saver().wipe_local_save();
    EXPECT_FALSE(f.disk.exists(SAVE));
    for (const auto &p : removed)
        EXPECT_FALSE(f.disk.exists(p)) << p;
    for (const auto &p : kept)
        EXPECT_TRUE(f.disk.exists(p)) << p;
    EXPECT_TRUE(game->state().empty());
    EXPECT_FALSE(game->saver().has_pending_save());
}

// A process killed while copying the backup leaves a full earlier save as `.bak.part`; the next save
// removes it, also when it takes no backup.
TEST(SaveWriter, StaleBackupPartIsRemovedByTheNextSave) {
    const std::string part = BAK + ".part";
    // With a save file there is something to back up; without one the backup step has nothing to
    // take, and the stale part must go all the same.
    for (bool primary : {true, false}) {
        SCOPED_TRACE(primary ? "with a save file" : "without one");
        GameFixture f;
        auto game = f.make();
        game->state() = small_state();
        if (primary) {
            ASSERT_TRUE(json::flag(game->save_game(), "ok"));
        }
        // A real earlier save, not filler, as that is what an interrupted copy can leave behind.
        ASSERT_TRUE(f.disk.write_text(part, save_builder::fixture("tmp_restore/" + SAVE + ".bak")));
        ASSERT_TRUE(json::flag(game->save_game(), "ok"));
        EXPECT_FALSE(f.disk.exists(part));
        // A backup exists just where a save file was there to be kept. In the other case the part
        // must not have been turned into one.
        EXPECT_EQ(f.disk.exists(BAK), primary);
    }
}
