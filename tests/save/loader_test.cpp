/*
 * Crafted save, `.tmp` and `.bak` files are put on a fixture's disk, a real game loads them, and
 * the answer, the live state, the log and the files left behind are compared with exact
 * expectations. The reader tests call `read_save` on one file; the loader tests go through
 * `load_game`, which chooses among the three files, mends or migrates what it chose and may write
 * files itself. Faults are set on `f.faulty`, while `f.disk` shows what is really stored.
 * Generations serve as labels: a load takes over the generation of the file it chose, and a
 * successful save adds one, so the number tells which file won.
 */
#include "base/log.h"
#include "combat/combat_state.h"
#include "game/content_db.h"
#include "save/game_saver.h"
#include "save/save_reader.h"
#include "save/validation.h"
#include "save_builder.h"
#include "support/feature_probe.h"
#include "support/game_fixture.h"
#include "support/game_probe.h"

#include <gtest/gtest.h>

using namespace test_support;
using Op = FaultyFileSystem::Op;

namespace {

// `TMP` and `BAK` are built from `SAVE` when the program starts, in the order written here, so
// `SAVE` has to stay above them.
const std::string SAVE = GameState::SAVE_FILE_NAME;
const std::string TMP = SAVE + ".tmp";
const std::string BAK = SAVE + ".bak";

// One game with its own disk and log. The member order matters: `game` is made by `f`, so it comes
// after it, and being last it is destroyed first, while the fixture and the log sink it may still
// use are alive.
struct Loader {
    Loader() : game(f.make()) {}
    // Writes straight to `f.disk`, past the faults and call counts of `f.faulty`. A failed
    // assertion leaves this helper but not the test that called it.
    void put(const std::string &path, const std::string &text) { ASSERT_TRUE(f.disk.write_text(path, text)); }
    // The offline step saves as soon as the load is done, which rewrites the files and raises the
    // generation, so it is left out unless a test asks for it.
    Dict load(bool offline = false) { return game->load_game(offline); }
    log_line::TestSink sink;
    GameFixture f;
    std::unique_ptr<GameState> game;
};

// Gives back a fresh valid state with one edit, so a refusal or a repair in a test comes from that
// edit and not from the rest of the document.
Dict with(std::function<void(Dict &)> edit) {
    Dict s = small_state();
    edit(s);
    return s;
}

} // namespace

TEST(SaveReader, RejectsWithExactReasons) {
    // A payload that is valid by itself: in the rows that wrap it, the envelope is the one thing
    // wrong.
    const std::string good_payload = json::print_sorted(small_state()).text;
    struct Row {
        const char *name;
        std::string text;
        std::string reason; // a prefix when it ends with ": "
    };
    // `wrap` takes the payload, the generation and the version. The rows also fix the order of the
    // checks. The payload that is an object comes with an empty checksum yet is refused for its
    // type, so the type is judged before the checksum. Version 3.5 lies between 1 and 4 and so
    // gets a reason of its own, and the text "4" is not turned into a number.
    const std::vector<Row> rows = {
        {"not json", "{\"version\": 4,", "envelope JSON: "},
        {"not an object", "[1, 2]", "envelope is not a dictionary"},
        {"version too high", save_builder::wrap(good_payload, 1, 5), "envelope version/payload"},
        {"version zero", save_builder::wrap(good_payload, 1, 0), "envelope version/payload"},
        {"version as text", save_builder::wrap(good_payload, 1, "4"), "envelope version/payload"},
        {"payload not text", R"({"checksum":"","generation":1,"payload":{},"version":4})",
         "envelope version/payload"},
        {"no payload", R"({"generation":1,"version":4})", "envelope version/payload"},
        {"fractional", save_builder::wrap(good_payload, 1, 3.5), "fractional envelope version"},
        {"checksum", save_builder::damaged(save_builder::Damage::Checksum, 1), "checksum mismatch"},
        {"no checksum", R"({"generation":1,"payload":"{}","version":4})", "checksum mismatch"},
        {"truncated", save_builder::damaged(save_builder::Damage::Truncated, 1), "envelope JSON: "},
        {"payload not json", save_builder::wrap("{\"gold\":", 1, 4), "payload JSON: "},
        {"payload not an object", save_builder::wrap("[1]", 1, 4), "payload is not a dictionary"},
        {"core key", save_builder::damaged(save_builder::Damage::CoreKey, 1),
         "gold: must be a number from 0 to 1e300"},
    };
    // A new loader for every row keeps the reason and the log lines of one row from satisfying the
    // next.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Loader l;
        l.put(SAVE, row.text);
        EXPECT_TRUE(l.game->saver().read_save(SAVE).empty());
        const std::string &reason = l.game->saver().last_reject_reason();
        // After a prefix the parser adds its own words. They are not compared, but there must be
        // some, hence the length test.
        if (row.reason.ends_with(": "))
            EXPECT_TRUE(reason.starts_with(row.reason) && reason.size() > row.reason.size()) << reason;
        else
            EXPECT_EQ(reason, row.reason);
        EXPECT_TRUE(l.sink.contains("Save candidate rejected: " + reason));
    }
    // A file that is not there gets a reason as well, but no line in the log, unlike a file that
    // was read and refused.
    Loader l;
    EXPECT_TRUE(l.game->saver().read_save(SAVE).empty());
    EXPECT_EQ(l.game->saver().last_reject_reason(), "missing");
    EXPECT_FALSE(l.sink.contains("Save candidate rejected"));
}

TEST(SaveReader, ReadsEveryVersionAndReportsItsMigrations) {
    for (int version = 1; version <= 4; ++version) {
        SCOPED_TRACE(version);
        Loader l;
        // The first argument is the generation, the second the envelope version.
        l.put(SAVE, save_builder::valid_file(5, version));
        Dict read = l.game->saver().read_save(SAVE);
        ASSERT_FALSE(read.empty()) << l.game->saver().last_reject_reason();
        EXPECT_TRUE(l.game->saver().last_reject_reason().empty());
        // `version` reports what the file was written as, although `state` beside it is already
        // migrated: a version 1 file answers 1 and still holds a `character_identity`.
        EXPECT_EQ(json::whole(read, "version"), version);
        EXPECT_EQ(json::whole(read, "generation"), 5);
        // Versions 1, 2 and 3 report the same seven migrations, and version 4 none. A new
        // migration changes this count.
        EXPECT_EQ(json::list(read, "migrated").size(), version < 4 ? 7u : 0u);
        EXPECT_TRUE(json::list(read, "recovered").empty());
        const Dict &state = json::rec(read, "state");
        EXPECT_TRUE(state.contains("character_identity"));
        EXPECT_EQ(json::text(json::rec(state, "player_profile"), "avatar_id"), "avatar_ira");
    }
}

TEST(SaveReader, GenerationAndRetiredKeys) {
    // nullopt: the file is refused. Saving one generation at a time never leaves the exact range of a
    // double, so a generation beyond it is no save of ours.
    const double top = double(MAX_SAVE_GENERATION);
    // A generation that is missing or is text counts as 0, so such a file is still read but loses
    // to a file with a higher number. A fraction is cut off, 12.9 giving 12. `top + 1.0` has to be
    // a different double from `top`, or two rows would expect opposite results from one input.
    for (const auto &[generation, read_as] :
         std::vector<std::pair<Value, std::optional<int64_t>>>{{Value(nullptr), 0},
                                                               {Value("7"), 0},
                                                               {Value(12.9), 12},
                                                               {Value(top), MAX_SAVE_GENERATION},
                                                               {Value(top + 1.0), std::nullopt},
                                                               {Value(1e300), std::nullopt},
                                                               {Value(-1.0), std::nullopt},
                                                               {Value(-1e300), std::nullopt}}) {
        SCOPED_TRACE(json::print(generation).text);
        Loader l;
        // Two keys that the state no longer has. The file is written as version 4, the highest the
        // reader takes, so they must be dropped from a current file too and not just from an old
        // one.
        Dict s = with([](Dict &d) {
            d["tap_charges"] = 3;
            d["tap_interval"] = 1.5;
        });
        const std::string payload = json::print_sorted(s).text;
        std::string text = save_builder::wrap(payload, generation, 4);
        // Null stands for an envelope without the key, which `wrap` cannot leave out itself. The
        // payload text is not touched, so its checksum still fits.
        if (generation.is_null()) {
            json::Parsed env = json::parse(text);
            env.value.as_object().erase("generation");
            text = json::print_sorted(env.value).text;
        }
        l.put(SAVE, text);
        Dict read = l.game->saver().read_save(SAVE);
        // A refused file has no state to look at, so the row ends once the reason is checked.
        if (!read_as) {
            EXPECT_TRUE(read.empty());
            EXPECT_EQ(l.game->saver().last_reject_reason(), "envelope generation out of range");
            continue;
        }
        ASSERT_FALSE(read.empty()) << l.game->saver().last_reject_reason();
        EXPECT_EQ(json::whole(read, "generation"), *read_as);
        EXPECT_FALSE(json::rec(read, "state").contains("tap_charges"));
        EXPECT_FALSE(json::rec(read, "state").contains("tap_interval"));
    }
}

// An envelope with a generation no save reaches (1e308) beside a good backup: the backup is loaded,
// and the saves after it carry generations above it that the next load takes.
TEST(Loader, GenerationBeyondTheBoundIsRefusedAndSavingGoesOn) {
    Loader l;
    l.put(SAVE, save_builder::fixture("generation_beyond_range.json"));
    l.put(BAK, save_builder::valid_file(5));
    Dict r = l.load();
    ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
    EXPECT_EQ(json::text(r, "message"), "Backup save restored.");
    // The game goes on from the backup's number, 5, so the next save is 6. Going on from the
    // refused number would give a file that the reader refuses again.
    EXPECT_EQ(l.game->saver().generation(), 5);
    l.game->state()["gold"] = 99.0;
    Dict saved = l.game->save_game();
    ASSERT_TRUE(json::flag(saved, "ok")) << json::text(saved, "message");
    EXPECT_EQ(json::whole(saved, "generation"), 6);
    EXPECT_EQ(generation_of(l.f.disk, SAVE), 6);
    EXPECT_EQ(generation_of(l.f.disk, BAK), 5) << "the refused file is no backup";

    // A second game on its own disk gets nothing but the two files. Generation 6 and the gold of
    // 99 can then come from what was written, not from the first game's memory.
    Loader again;
    again.put(SAVE, *l.f.disk.read_text(SAVE));
    again.put(BAK, *l.f.disk.read_text(BAK));
    ASSERT_TRUE(json::flag(again.load(), "ok"));
    EXPECT_EQ(again.game->saver().generation(), 6);
    EXPECT_EQ(json::num(again.game->state(), "gold"), 99.0);
}

// A save of a build from before the slot floor and the overflow list, with a retired key: the check
// adds both keys, the second when the document's table has just filled up, while it still reads the
// slot list.
TEST(Loader, SaveOfAnOlderBuildGainsItsSlotFloor) {
    Loader l;
    l.put(SAVE, save_builder::fixture("older_build_without_slot_floor.json"));
    Dict r = l.load();
    ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message") << " "
                                     << l.game->saver().last_reject_reason();
    EXPECT_EQ(l.game->saver().generation(), 3);
    EXPECT_GE(json::whole(l.game->state(), "active_slot_floor"), 3);
    EXPECT_TRUE(l.game->state().at("overflow_items").is_array());
    EXPECT_FALSE(l.game->state().contains("tap_charges"));
}

TEST(Loader, ChoosesTheHighestAcceptedGenerationTiesInFileOrder) {
    // An empty string means that the file is not put on the disk. `restored` is true where the
    // state came from `.tmp` or `.bak` instead of the save file.
    struct Row {
        const char *name;
        std::string save, tmp, bak;
        int64_t generation;
        const char *message;
        bool restored;
    };
    using save_builder::valid_file;
    // The damaged file claims generation 9, above every good file in the table. A loader that
    // compared generations before checking the files would pick it and fail these rows.
    const std::string checksum = save_builder::damaged(save_builder::Damage::Checksum, 9);
    // The texts are the save file, `.tmp` and `.bak`, in that order, which is also the order that
    // settles a tie. With 7, 8 and no backup, `.tmp` wins; with 7, 7 and 7 the save file wins;
    // with the save file damaged and 7 in both others, `.tmp` wins. A restored `.tmp` is announced
    // with the same message as a restored backup.
    const std::vector<Row> rows = {
        {"save over older backup", valid_file(7), "", valid_file(6), 7, "Your character has returned.",
         false},
        {"complete tmp over save", valid_file(7), valid_file(8), "", 8, "Backup save restored.", true},
        {"tie goes to save", valid_file(7), valid_file(7), valid_file(7), 7, "Your character has returned.",
         false},
        {"tie tmp over bak", checksum, valid_file(7), valid_file(7), 7, "Backup save restored.", true},
        {"damaged save, good backup", checksum, "", valid_file(6), 6, "Backup save restored.", true},
        {"truncated tmp", valid_file(7), save_builder::damaged(save_builder::Damage::Truncated, 8), "", 7,
         "Your character has returned.", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Loader l;
        if (!row.save.empty())
            l.put(SAVE, row.save);
        if (!row.tmp.empty())
            l.put(TMP, row.tmp);
        if (!row.bak.empty())
            l.put(BAK, row.bak);
        Dict r = l.load();
        ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
        EXPECT_EQ(json::text(r, "message"), row.message);
        EXPECT_EQ(json::flag(r, "restored"), row.restored);
        EXPECT_FALSE(r.contains("recovered"));
        EXPECT_EQ(l.game->saver().generation(), row.generation);
        // A copy named `.unrepaired` belongs to a load that had to reset a record. Passing over a
        // damaged file in favour of a good one leaves none.
        EXPECT_FALSE(l.f.disk.exists(SAVE + ".unrepaired"));
        // The player gets a single message and the screens a single refresh, however many files
        // were looked at.
        EXPECT_EQ(l.f.rec.events, std::vector<std::string>{row.message});
        EXPECT_EQ(l.f.rec.changed, 1);
    }
}

// The save file a load read as a valid save becomes `.bak` at the next save (often the offline step's)
// without being read again; one that did not read is read again and, still bad, never backed up.
TEST(Loader, TheNextSaveTrustsOnlyTheSaveFileTheLoadFoundGood) {
    struct Row {
        const char *name;
        std::string save;
        int reads;       // files read by the save after the load
        int64_t kept_as; // the generation of `.bak` after it
    };
    // One read is the check of what the save has just written. The damaged row needs a second,
    // because the old save file is read again before it may become the backup; it is still bad, so
    // `.bak` stays at generation 6 instead of becoming 7.
    const std::vector<Row> rows = {
        {"good save file", save_builder::valid_file(7), 1, 7},
        {"damaged save file", save_builder::damaged(save_builder::Damage::Checksum, 9), 2, 6},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Loader l;
        l.put(SAVE, row.save);
        l.put(BAK, save_builder::valid_file(6));
        ASSERT_TRUE(json::flag(l.load(), "ok"));
        // Counted after the load, so that the load's own reads drop out of the difference below.
        const int reads = l.f.faulty.calls(Op::Read);
        ASSERT_TRUE(json::flag(l.game->save_game(), "ok"));
        EXPECT_EQ(l.f.faulty.calls(Op::Read) - reads, row.reads);
        EXPECT_EQ(generation_of(l.f.disk, BAK), row.kept_as);
    }
}

// A complete `.tmp` newer than the save file: once loaded it becomes the save file (the old one the
// backup), so the next save may overwrite `.tmp` and fail without losing it.
TEST(Loader, RestoredTmpBecomesTheSaveFileBeforeTheNextSave) {
    // The three fixtures share this name and differ in their suffix: `dir` alone is the older save
    // file, `dir` with `.tmp` the newer one.
    const std::string dir = "tmp_restore/" + SAVE;
    Loader l;
    for (const char *suffix : {"", ".tmp", ".bak"})
        l.put(SAVE + suffix, save_builder::fixture(dir + suffix));
    Dict r = l.load();
    ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
    EXPECT_EQ(json::text(r, "message"), "Backup save restored.");
    EXPECT_EQ(l.game->saver().generation(), 3);
    // The files have moved up one place: `.tmp` is now the save file, the old save file is the
    // backup, and the old backup is gone. The texts are compared whole, so the files must be moved
    // as they are and not written anew from the loaded state; the generation stays 3 for the same
    // reason.
    EXPECT_FALSE(l.f.disk.exists(TMP));
    EXPECT_EQ(*l.f.disk.read_text(SAVE), save_builder::fixture(dir + ".tmp"));
    EXPECT_EQ(*l.f.disk.read_text(BAK), save_builder::fixture(dir));

    // The next save dies in the middle of writing `.tmp`.
    l.game->state()["gold"] = 777.0;
    l.f.faulty.fail_on(Op::Write, TMP);
    EXPECT_FALSE(json::flag(l.game->save_game(), "ok"));
    l.f.faulty.clear();
    // Plays the restart after the failed save. Just the files that still exist are carried over,
    // since reading a missing one gives an empty optional that must not be dereferenced.
    Loader next;
    for (const char *suffix : {"", ".tmp", ".bak"})
        if (l.f.disk.exists(SAVE + suffix))
            next.put(SAVE + suffix, *l.f.disk.read_text(SAVE + suffix));
    ASSERT_TRUE(json::flag(next.load(), "ok"));
    // The restored save is still there with its gold of 555. The 777 was never committed, so it
    // may be lost, but generation 3 may not.
    EXPECT_EQ(next.game->saver().generation(), 3);
    EXPECT_EQ(json::num(next.game->state(), "gold"), 555.0);
}

// On a full disk the restored `.tmp` cannot become the save file at the load (its backup copy fails):
// every save first tries again and, until it can, leaves `.tmp` untouched.
TEST(Loader, RestoredTmpIsKeptUntilItCanBecomeTheSaveFile) {
    const std::string dir = "tmp_restore/" + SAVE;
    Loader l;
    for (const char *suffix : {"", ".tmp", ".bak"})
        l.put(SAVE + suffix, save_builder::fixture(dir + suffix));
    // Fails the step that keeps the old save file as `.bak`. Without that backup the restored
    // `.tmp` must not replace the save file.
    l.f.faulty.fail_on(Op::Keep, BAK);
    // The load succeeds although the files could not be put in order. It runs with the offline
    // step, whose save meets the same fault, so the generation is still 3 afterwards.
    ASSERT_TRUE(json::flag(l.load(true), "ok"));
    EXPECT_EQ(l.game->saver().generation(), 3);
    EXPECT_EQ(*l.f.disk.read_text(TMP), save_builder::fixture(dir + ".tmp"));
    EXPECT_EQ(*l.f.disk.read_text(SAVE), save_builder::fixture(dir));

    l.game->state()["gold"] = 777.0;
    // The save stops at the backup, before it writes anything. At this moment `.tmp` is the one
    // file with generation 3, and writing generation 4 over it could lose both.
    Dict r = l.game->save_game();
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_TRUE(json::text(r, "message").starts_with("Could not write save backup: "))
        << json::text(r, "message");
    EXPECT_EQ(*l.f.disk.read_text(TMP), save_builder::fixture(dir + ".tmp"));
    EXPECT_EQ(*l.f.disk.read_text(SAVE), save_builder::fixture(dir));

    l.f.faulty.clear();
    // Two steps happen in this one save. First the waiting `.tmp` becomes the save file, then
    // generation 4 is written and generation 3 moves to `.bak`. That is why the backup equals the
    // fixture's `.tmp` and not its older save file.
    ASSERT_TRUE(json::flag(l.game->save_game(), "ok"));
    EXPECT_EQ(generation_of(l.f.disk, SAVE), 4);
    EXPECT_EQ(*l.f.disk.read_text(BAK), save_builder::fixture(dir + ".tmp"));
    EXPECT_FALSE(l.f.disk.exists(TMP));
}

TEST(Loader, FailuresLeaveTheLiveStateAlone) {
    // No file at all is an ordinary answer, not damage: `corrupt` stays false, no message is sent
    // and the live state is left as it was.
    Loader none;
    none.game->state() = small_state();
    Dict r = none.load();
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "No save yet.");
    EXPECT_FALSE(json::flag(r, "corrupt"));
    EXPECT_EQ(none.game->saver().last_error(), "No save yet.");
    EXPECT_EQ(json::print_sorted(none.game->state()).text, json::print_sorted(small_state()).text);
    EXPECT_TRUE(none.f.rec.events.empty());
    EXPECT_EQ(none.f.rec.changed, 0);

    // Files exist but none can be used, which sets `corrupt`. No repair resets a core key, so
    // nothing was mended and no `.unrepaired` copy is made. The state was not filled beforehand,
    // so its being empty shows that nothing from the refused files got in.
    Loader bad;
    bad.put(SAVE, save_builder::damaged(save_builder::Damage::CoreKey, 7));
    bad.put(BAK, save_builder::damaged(save_builder::Damage::CoreKey, 6));
    r = bad.load();
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(json::text(r, "message"), "Your save and backup are invalid. You can create a new character.");
    EXPECT_TRUE(json::flag(r, "corrupt"));
    EXPECT_TRUE(bad.game->state().empty());
    EXPECT_FALSE(bad.f.disk.exists(SAVE + ".unrepaired"));
}

TEST(Loader, OneDamagedRecordIsResetAndTheFileKept) {
    Loader l;
    const std::string damaged_save = save_builder::damaged(save_builder::Damage::Record, 7);
    l.put(SAVE, damaged_save);
    // The backup is damaged in the same way, so no file passes as it stands and recovery has to
    // choose. It mends generation 7, not 6.
    l.put(BAK, save_builder::damaged(save_builder::Damage::Record, 6));
    Dict r = l.load();
    ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
    EXPECT_EQ(json::text(r, "message"), "Your character has returned. A damaged record (samples) was reset.");
    // `restored` is true here although the state came from the save file itself, because a record
    // of it was reset.
    EXPECT_TRUE(json::flag(r, "restored"));
    EXPECT_EQ(json::print(r.at("recovered")).text, R"(["samples"])");
    EXPECT_EQ(l.game->saver().generation(), 7);
    EXPECT_TRUE(json::list(l.game->state(), "samples").empty());
    // The file is kept byte for byte as it was before the repair, so the lost record can still be
    // looked up.
    EXPECT_EQ(*l.f.disk.read_text(SAVE + ".unrepaired"), damaged_save);
    EXPECT_TRUE(l.sink.contains("Save recovered by resetting samples (was: samples.seconds:"));
}

TEST(Loader, RecoveryResetsFeatureRecordsInDocumentOrderButNeverCoreKeys) {
    Loader l;
    // Two broken feature records: no single reset mends the document.
    Dict two = with([](Dict &d) {
        d["runes"] = List{};
        d["sealed_shrine"] = 3;
    });
    l.put(SAVE, save_builder::file(two, 3));
    EXPECT_FALSE(json::flag(l.load(), "ok"));

    Loader one;
    Dict feature = with([](Dict &d) { d["runes"] = List{1}; });
    one.put(SAVE, save_builder::file(feature, 3));
    Dict r = one.load();
    ASSERT_TRUE(json::flag(r, "ok"));
    EXPECT_EQ(json::print(r.at("recovered")).text, R"(["runes"])");
    // The reset takes the key out of the state instead of leaving an empty value under it.
    EXPECT_FALSE(one.game->state().contains("runes"));

    // Repairs are tried on copies: a document nothing can mend is left as it was, without the
    // normalisations its copies went through.
    Dict doc = with([](Dict &d) {
        // Gold below 0 breaks a core key, which no repair may touch. The missing `skill_auto`
        // gives the check something to fill in, so a repair that worked on the document itself
        // would show in the comparison below.
        d["gold"] = -1.0;
        d.erase("skill_auto");
    });
    // The function is called without a load, so the check is put together by hand. It borrows the
    // content and the game through plain pointers, and `l` has to outlive it.
    SaveCheck check;
    check.data = l.game->data().get();
    check.game = l.game.get();
    const std::string before = json::print_sorted(doc).text;
    EXPECT_TRUE(save::_recover_document(doc, check).empty());
    EXPECT_EQ(json::print_sorted(doc).text, before);

    // `zeta` is put in before `alpha`, against the alphabet, so their places in the list tell
    // document order from sorted order.
    Dict order = with([](Dict &d) {
        d["zeta"] = Dict{};
        d["alpha"] = List{};
        d["note"] = "text is never reset";
    });
    const std::vector<std::string> list = save::_repair_list(order);
    const std::vector<std::string> head = {"selected_stage",   "skill_slots",    "samples",
                                           "offline_pending",  "overflow_items", "skill_auto",
                                           "skill_acquisition"};
    // The size is asserted first because `std::equal` with three iterators reads as many elements
    // from `list` as `head` has.
    ASSERT_GE(list.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), list.begin()));
    // Resetting a core key would hand the player a different character, and a text value has no
    // empty form to fall back on here, so neither kind is offered for repair.
    for (const std::string &key : CORE_SAVE_KEYS())
        EXPECT_EQ(std::count(list.begin(), list.end(), key), 0) << key;
    EXPECT_EQ(std::count(list.begin(), list.end(), "note"), 0);
    EXPECT_LT(std::find(list.begin(), list.end(), "zeta") - list.begin(),
              std::find(list.begin(), list.end(), "alpha") - list.begin());
}

// Recovery checks a refused file again for every repair it tries; the log says each reason of a file
// once per load, not once per retry.
TEST(Loader, AFileRefusedAlikeOnEveryRetryIsLoggedOnce) {
    Loader l;
    // A core key no repair resets: every retry is refused for the same reason.
    const Dict doc = with([](Dict &d) { d["gold"] = -1.0; });
    l.put(SAVE, save_builder::file(doc, 3));
    l.put(BAK, save_builder::file(doc, 2));
    const Dict r = l.load();
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_TRUE(json::flag(r, "corrupt"));
    // The lines are counted because `contains` could not tell one line from one per retry. Each
    // match adds 1, and the two files give 2.
    int said = 0;
    for (const std::string &line : l.sink.lines())
        said += line.find("Save candidate rejected: gold: must be a number") != std::string::npos;
    EXPECT_EQ(said, 2) << "once for the save file, once for its backup";
}

TEST(Loader, OldVersionIsMigratedAndItsFileKeptOnce) {
    Loader l;
    const std::string v2 = save_builder::valid_file(4, 2);
    l.put(SAVE, v2);
    // The offline step is wanted here: it writes the migrated state over the old file, so the copy
    // kept under the file's own version, 2, is what still holds the old text. The save turns
    // generation 4 into 5 and version 2 into 4.
    Dict r = l.load(true);
    ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
    EXPECT_EQ(json::text(json::rec(l.game->state(), "character_identity"), "origin_root_class_id"),
              "class_muhurcu");
    EXPECT_EQ(*l.f.disk.read_text(SAVE + ".v2.premigration"), v2);
    // The offline step saved the migrated state at once.
    json::Parsed env = json::parse(*l.f.disk.read_text(SAVE));
    EXPECT_EQ(json::whole(env.value.as_object(), "version"), 4);
    EXPECT_EQ(json::whole(env.value.as_object(), "generation"), 5);

    // Another version 2 file later: the first copy of that version stays.
    Loader again;
    again.put(SAVE + ".v2.premigration", "the first one");
    again.put(SAVE, v2);
    ASSERT_TRUE(json::flag(again.load(), "ok"));
    EXPECT_EQ(*again.f.disk.read_text(SAVE + ".v2.premigration"), "the first one");
    // Copies are named after the version the file had. The versions a migration passes on its way
    // leave none.
    EXPECT_FALSE(again.f.disk.exists(SAVE + ".v3.premigration"));
    EXPECT_EQ(*again.f.disk.read_text(SAVE), v2) << "without the offline step nothing is written";
}

TEST(Loader, LoadedValuesAreTidied) {
    Loader l;
    Dict s = with([](Dict &d) {
        // The best stage is 3, so the clears listed below it are within reach and the test is
        // about their repetition alone.
        d["highest_stage"] = 3;
        d["first_clears"] = List{3, 1, 3.0, 2};
        d["ash_iron"] = 2e12;
        d["rng_state"] = "+42";
        d["uid_counter"] = 7;
    });
    l.put(SAVE, save_builder::file(s, 2));
    ASSERT_TRUE(json::flag(l.load(), "ok"));
    // 3 and 3.0 are the same stage: the first one stays in its place, the second goes, and the
    // rest keep their order. The material is cut from 2e12 to its cap of 1e12, and the generator's
    // state is read from text with a leading plus sign.
    EXPECT_EQ(json::print(l.game->state().at("first_clears")).text, "[3,1,2]");
    EXPECT_EQ(json::whole(l.game->state(), "ash_iron"), 1'000'000'000'000);
    EXPECT_EQ(l.game->rng().state(), 42u);
    EXPECT_EQ(GameProbe(*l.game).uid(), 7);
    EXPECT_EQ(text_of(l.game->combat().phase()), "idle");
    const Dict &profile = json::rec(l.game->state(), "player_profile");
    EXPECT_EQ(json::text(profile, "local_profile_id").size(), 32u);
    EXPECT_FALSE(json::text(profile, "nickname").empty());
    EXPECT_TRUE(l.game->state().contains("equipment_collection"));
    EXPECT_TRUE(l.game->state().contains("regional_essence"));
}

// A reload while a deferred save cannot be written keeps the newer live state rather than the files.
TEST(Loader, KeepsTheLiveStateWhenItsFlushFails) {
    Loader l;
    l.put(SAVE, save_builder::valid_file(3));
    ASSERT_TRUE(json::flag(l.load(), "ok"));
    l.game->state()["gold"] = 999.0;
    // Marks a save as still owed. The load has to write it first, since the files hold generation
    // 3 without the gold of 999 and reading them would throw the newer state away.
    GameProbe(*l.game).save_pending() = true;
    l.f.faulty.fail_on(Op::Write, TMP);
    // Clears what the first load recorded, so the single event counted below belongs to this load.
    l.f.rec = {};
    // The answer is ok although nothing was read, and `kept_live` is what tells this case from a
    // real load. The message is empty because the failed write has already been reported.
    Dict r = l.load();
    EXPECT_TRUE(json::flag(r, "ok"));
    EXPECT_TRUE(json::flag(r, "kept_live"));
    EXPECT_FALSE(json::flag(r, "restored"));
    EXPECT_EQ(json::text(r, "message"), "");
    EXPECT_EQ(json::num(l.game->state(), "gold"), 999.0);
    EXPECT_EQ(l.f.rec.events.size(), 1u) << "only the flush's own failure message";
    // Like every load that answers ok, it tells the screens to refresh.
    EXPECT_EQ(l.f.rec.order, (std::vector<std::string>{"event", "changed"}));
    // Once the disk takes writes again, the flush writes the live state and the load reads it back.
    l.f.faulty.clear();
    r = l.load();
    EXPECT_FALSE(json::flag(r, "kept_live"));
    EXPECT_EQ(json::num(l.game->state(), "gold"), 999.0);
}

TEST(StoryCommit, SavesAtOnceEvenWhenDeferred) {
    Loader l;
    l.game->state() = small_state();
    // Saves are put off from here on, so a file on the disk right after the commit shows that the
    // story did not wait for the deferred save.
    l.game->set_defer_saves(true);
    Dict answer{{"ok", true}, {"story", Dict{{"seen", List{"r01_01"}}}}, {"reserved", true}};
    Dict r = FeatureProbe::commit_story(*l.game, answer);
    EXPECT_TRUE(json::flag(r, "reserved"));
    ASSERT_TRUE(l.f.disk.exists(SAVE));
    Dict read = l.game->saver().read_save(SAVE);
    EXPECT_EQ(json::print(json::rec(json::rec(read, "state"), "story")).text, R"({"seen":["r01_01"]})");
    EXPECT_EQ(l.f.rec.changed, 1);

    const std::string on_disk = *l.f.disk.read_text(SAVE);
    // A copy taken after the first commit: the failed commit below must bring the state back to
    // exactly this, with the first scene seen and the second not.
    const Dict before = l.game->state();
    // The new file is written in full and fails at the last step, when it should take the save
    // file's name. This is the case where a complete `.tmp` with a higher generation is left over.
    l.f.faulty.fail_on(Op::Rename, SAVE);
    l.f.rec = {};
    answer["story"] = Dict{{"seen", List{"r01_02"}}};
    r = FeatureProbe::commit_story(*l.game, answer);
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_FALSE(json::flag(r, "reserved"));
    EXPECT_EQ(json::text(r, "message"), "This passage could not be saved. The road continues.");
    EXPECT_EQ(json::print_sorted(l.game->state()).text, json::print_sorted(before).text);
    EXPECT_EQ(*l.f.disk.read_text(SAVE), on_disk);
    // If `.tmp` stayed, the next load would prefer it for its higher generation and bring back the
    // passage that the player was told could not be saved.
    EXPECT_FALSE(l.f.disk.exists(TMP));
    EXPECT_TRUE(l.f.rec.events.empty());
    EXPECT_EQ(l.f.rec.changed, 0);

    // An answer that is already a refusal comes back with its own message, not the one about the
    // failed save.
    Dict refused{{"ok", false}, {"message", "no"}};
    EXPECT_EQ(json::text(FeatureProbe::commit_story(*l.game, refused), "message"), "no");
}

TEST(StoryCommit, UnreservedSceneWritesNothing) {
    Loader l;
    l.game->state() = small_state();
    Dict r = l.game->reserve_story_scene("r01_01", Dict{});
    EXPECT_TRUE(json::flag(r, "ok"));
    EXPECT_FALSE(json::flag(r, "reserved"));
    EXPECT_FALSE(l.f.disk.exists(SAVE));
    // Counting writes also catches one whose file was removed again, which looking for the save
    // file would miss.
    EXPECT_EQ(l.f.faulty.calls(Op::Write), 0);
    EXPECT_FALSE(json::flag(l.game->finish_story_scene("r01_01", "completed"), "changed"));
    EXPECT_FALSE(json::flag(l.game->replay_story_scene("r01_01"), "replay_available"));
    EXPECT_FALSE(l.f.disk.exists(SAVE));
}

// The shipped content and the saved-state check agree: a new character of every starting class is
// written, read back and loaded.
TEST(Loader, NewCharacterOfEveryShippedClassLoads) {
    for (const char *cls : {"class_muhurcu", "class_koz", "class_emanet"}) {
        SCOPED_TRACE(cls);
        GameFixture f;
        auto data = std::make_shared<const ContentDB>(f.pack);
        ASSERT_TRUE(data->errors.empty()) << data->errors.front();
        GameServices services = f.services;
        services.pack = &f.pack;
        GameState game(services, data);
        ASSERT_TRUE(json::flag(game.new_game("male", cls), "ok"));
        ASSERT_TRUE(f.disk.exists(SAVE)) << game.saver().last_reject_reason();
        // A second game on the same disk and content. It shares no live state with the first, so
        // the class it reports must come from the file.
        GameState again(services, data);
        Dict r = again.load_game(false);
        ASSERT_TRUE(json::flag(r, "ok"))
            << json::text(r, "message") << " " << again.saver().last_reject_reason();
        EXPECT_EQ(json::text(again.state(), "class_id"), cls);
    }
}

// The save thread's read-back asks the game's feature runtimes too: a broken sub-state that only a
// runtime judges never reaches the disk from a background save.
TEST(SaveThreadCheck, RuntimeValidatorsJudgeTheBackgroundReadBack) {
    Loader l;
    l.game->state() = small_state();
    ASSERT_TRUE(json::flag(l.game->save_game(), "ok"));
    const std::string good = *l.f.disk.read_text(SAVE);
    // The number 3 stands where a record belongs. `save_async` hands the state to the save thread,
    // and the results may be read only after `wait_for_save`.
    l.game->state()["seal_mantles"] = 3;
    l.game->saver().save_async(true, false);
    l.game->saver().wait_for_save();
    EXPECT_TRUE(l.game->saver().last_save_rejected_by_validation());
    EXPECT_TRUE(l.sink.contains("MORVANE_SAVE_REJECT seal_mantles: must be a record"));
    EXPECT_EQ(*l.f.disk.read_text(SAVE), good);
    // The first fault is taken out before the second is put in, so the next refusal has a single
    // cause. 1e9 is a whole number and fails for lying beyond the stages.
    l.game->state().erase("seal_mantles");
    l.game->state()["highest_stage"] = 1e9;
    l.game->saver().save_async(true, false);
    l.game->saver().wait_for_save();
    EXPECT_TRUE(l.sink.contains(
        "MORVANE_SAVE_REJECT highest_stage: must be a whole number within the stage catalogue"));
}

// With stage cycles configured, a load first extends the generated stages to the saved best stage.
TEST(Loader, BestStageBeyondTheCatalogueIsReachedByTheHorizon) {
    GameFixture f;
    auto data = std::make_shared<const ContentDB>(f.pack);
    ASSERT_TRUE(data->errors.empty());
    // Both games below share this `data`, so the stages that the second game's load generates can
    // be read from it here.
    GameServices services = f.services;
    services.pack = &f.pack;
    GameState game(services, data);
    ASSERT_TRUE(json::flag(game.new_game("female", "class_muhurcu"), "ok"));
    const int beyond = data->max_stage() + 150;
    Dict s = game.state();
    s["highest_stage"] = beyond;
    // One stage past the best, so the tables have to reach `beyond + 1` before the saved selection
    // is valid. Extending them to the best stage alone would not do.
    s["selected_stage"] = beyond + 1;
    ASSERT_TRUE(f.disk.write_text(SAVE, save_builder::file(s, 4)));
    GameState again(services, data);
    Dict r = again.load_game(false);
    ASSERT_TRUE(json::flag(r, "ok")) << again.saver().last_reject_reason();
    EXPECT_GE(data->max_stage(), beyond + 1);

    // A best stage that is out of bounds must be refused before the tables grow to meet it, or a
    // damaged number could make the load generate stages without end.
    s["highest_stage"] = 100'001;
    ASSERT_TRUE(f.disk.write_text(SAVE, save_builder::file(s, 5)));
    EXPECT_FALSE(json::flag(again.load_game(false), "ok"));
    // Reads the save file once more by itself, so the reason checked next is that of this file and
    // not of another one the load tried.
    EXPECT_TRUE(again.saver().read_save(SAVE).empty());
    EXPECT_TRUE(again.saver().last_reject_reason().starts_with("highest_stage: "))
        << again.saver().last_reject_reason();
    EXPECT_LT(data->max_stage(), 100'001);
}

// The main thread may grow the generated stages while a background save's check reads the tables.
TEST(SaveThreadCheck, HorizonGrowsWhileABackgroundCheckReads) {
    // Three layers: `base` owns the disk, `gate` can hold up its writes, and `f` runs the game on
    // top of both. They are declared from the bottom up so that the game goes first at the end and
    // no layer loses the one below it.
    GameFixture base;
    GatedFileSystem gate(base.faulty);
    GameFixture f(&gate);
    auto game = f.make();
    game->state() = small_state();
    // The gate is closed before the save starts, so the save thread is sure to stop at its write.
    // Once it is waiting there, the gate opens and the stages grow here while that thread goes on
    // to its check. Opening the gate before the writer has arrived could let the save finish
    // before the growth begins.
    gate.close_gate();
    game->saver().save_async(true, false);
    gate.wait_for_writer();
    gate.open_gate();
    const int before = game->data()->max_stage();
    game->data()->ensure_horizon(before + 300);
    game->saver().wait_for_save();
    EXPECT_FALSE(game->saver().last_save_rejected_by_validation());
    EXPECT_TRUE(game->saver().last_error().empty()) << game->saver().last_error();
    EXPECT_GE(game->data()->max_stage(), before + 300);
}
