// The save files the cloud keeps beside the live save, over a real folder with faults injected: the
// per-account copies, the careful install failing at each of its steps, the kept save that holds
// the most advanced replaced save, the one-time recovery, the snapshot and the unreadable copy.

#include "cloud/account_saves.h"

#include "cloud/cloud_save_logic.h"
#include "support/analytics_fixture.h"
#include "support/cloud_envelope.h"

#include <gtest/gtest.h>

#include <set>

namespace as = account_saves;
namespace csl = cloud_save_logic;
using test_support::envelope_text;

namespace {

// Base name of the live save. The tests name its companion files by adding a suffix to it, such as
// .tmp, .bak or .pre_cloud.bak.
constexpr const char *SAVE = "dravik_sarnok_save.json";

// A small game state in which the promotion rank marks which save is which: give two files
// different ranks, and the rank read back tells which one was used. The last_seen of 50 comes back
// later as the description's client_updated_at.
Dict saves_state(int64_t rank, int64_t stage = 10, int64_t level = 5) {
    return Dict{
        {"highest_stage", stage}, {"level", level}, {"promotion", Dict{{"rank", rank}}}, {"last_seen", 50}};
}

// A device's save folder and the game that owns it: a generation counter, a loader that takes any
// valid envelope unless told to refuse, and a load that reads the save file back.
struct Device {
    test_support::AnalyticsScratch scratch;
    // Wraps the scratch folder's file system, so it has to be declared after scratch, which must
    // be built first and destroyed last.
    FaultyFileSystem files{*scratch.files};
    int64_t generation = 3;
    // Makes accepts turn down even a valid envelope, whereas fail_load lets the save be accepted
    // and fails the load that follows.
    bool refuse = false;
    bool fail_load = false;
    int loads = 0;
    Dict loaded;
    // The callbacks hold a pointer to this device and read its fields when called, so a test may
    // change generation, refuse or fail_load after building the hooks, but the device must outlive
    // them.
    as::SaveHooks hooks() {
        as::SaveHooks h;
        h.generation = [this] { return generation; };
        h.accepts = [this](std::string_view path) {
            std::optional<std::string> text = files.read_text(path);
            return !refuse && text && json::flag(csl::inspect_envelope(*text), "ok");
        };
        h.load = [this] {
            ++loads;
            std::optional<std::string> text = files.read_text(SAVE);
            const Dict got = text ? csl::inspect_envelope(*text) : Dict{};
            // A failed load returns before loaded is assigned, so the state in memory stays as it
            // was.
            if (fail_load || !json::flag(got, "ok"))
                return false;
            loaded = json::rec(got, "state");
            return true;
        };
        h.forget_state = [this] { loaded.clear(); };
        return h;
    }
    // Writes through the same faulty file system as the code under test; arm a fault after the
    // files are laid out, or the setup itself may fail.
    void put(std::string_view suffix, const std::string &text) {
        ASSERT_TRUE(files.write_text(std::string(SAVE) + std::string(suffix), text));
    }
    // A missing file reads as a marker that is not an envelope, so rank_in gives -1 both for a
    // missing file and for an unreadable one.
    std::string read(std::string_view suffix) {
        return files.read_text(std::string(SAVE) + std::string(suffix)).value_or("<none>");
    }
    int64_t rank_in(std::string_view suffix) {
        const Dict got = csl::inspect_envelope(read(suffix));
        return json::flag(got, "ok") ? csl::rank_of(json::rec(got, "state")) : -1;
    }
};

} // namespace

TEST(AccountSaves, EachAccountHasItsOwnStableCopyNamedByDigest) {
    const std::string a = as::copy_path(SAVE, "uid-alpha"), b = as::copy_path(SAVE, "uid-beta");
    EXPECT_NE(a, b);
    EXPECT_EQ(a, as::copy_path(SAVE, "uid-alpha")) << "the same name on every run";
    EXPECT_EQ(a.rfind(std::string(SAVE) + ".acct_", 0), 0u);
    // The suffix is fixed in length whatever the id: 6 characters for .acct_ and 16 for the
    // digest.
    EXPECT_EQ(a.size(), std::string(SAVE).size() + 6 + 16);
    EXPECT_EQ(a.find("alpha"), std::string::npos) << "the raw id never names a file";
    EXPECT_EQ(as::copy_path("saves/" + std::string(SAVE), "../x").find(".."), std::string::npos);

    Device d;
    const std::string first = envelope_text(saves_state(1), 4), second = envelope_text(saves_state(2), 5);
    ASSERT_TRUE(as::write_copy(d.files, SAVE, "uid-alpha", first));
    // The fault hits the last step, when the new text has already been written beside the copy, so
    // the old copy must still be whole.
    d.files.fail_on(FaultyFileSystem::Op::Rename, a);
    EXPECT_FALSE(as::write_copy(d.files, SAVE, "uid-alpha", second));
    d.files.clear();
    EXPECT_EQ(json::text(as::read_copy(d.files, SAVE, "uid-alpha"), "text"), first)
        << "a failed write leaves the previous copy";
    EXPECT_FALSE(as::write_copy(d.files, SAVE, "", first));
    EXPECT_TRUE(as::read_copy(d.files, SAVE, "uid-beta").empty());

    // The checked write reads the copy back before anyone may rely on it.
    EXPECT_TRUE(as::write_copy_checked(d.files, SAVE, "uid-beta", second));
    // The write itself goes through here; it is the failed read back that turns the result to
    // false.
    d.files.fail_on(FaultyFileSystem::Op::Read, b);
    EXPECT_FALSE(as::write_copy_checked(d.files, SAVE, "uid-beta", second));
    d.files.clear();
    d.files.fail_on(FaultyFileSystem::Op::Write, b + ".tmp");
    EXPECT_FALSE(as::write_copy_checked(d.files, SAVE, "uid-beta", first)) << "a full disk";
    d.files.clear();

    as::remove_copy(d.files, SAVE, "uid-alpha");
    EXPECT_TRUE(as::read_copy(d.files, SAVE, "uid-alpha").empty());
    EXPECT_FALSE(as::read_copy(d.files, SAVE, "uid-beta").empty());
    // A file that shares the save's name but is no account copy, to show that remove_all_copies
    // does not match on the base name alone.
    d.put(".bak", first);
    as::remove_all_copies(d.files, SAVE);
    EXPECT_TRUE(as::read_copy(d.files, SAVE, "uid-beta").empty());
    EXPECT_EQ(d.read(".bak"), first) << "only the account copies go";
}

// Follows the choice of the local save by rank. While there is no valid live file, the higher
// generation among .tmp and .bak decides; once there is one, generations no longer matter.
TEST(AccountSaves, TheLocalSaveIsTheValidFileElseTheNewerCopy) {
    Device d;
    EXPECT_TRUE(as::local_description(d.files, SAVE).empty());
    d.put(".bak", envelope_text(saves_state(1), 6));
    d.put(".tmp", envelope_text(saves_state(2), 6));
    EXPECT_EQ(json::whole(json::rec(as::local_description(d.files, SAVE), "summary"), "rank"), 2)
        << "the .tmp copy on equal generations";
    // Generation 7 now beats the .tmp copy's 6, so the answer moves from rank 2 to rank 1.
    d.put(".bak", envelope_text(saves_state(1), 7));
    EXPECT_EQ(json::whole(json::rec(as::local_description(d.files, SAVE), "summary"), "rank"), 1);
    d.put("", "{broken");
    EXPECT_EQ(json::whole(json::rec(as::local_description(d.files, SAVE), "summary"), "rank"), 1);
    // Generation 2 is lower than both copies, 7 and 6, so taking this file shows that validity
    // comes before age.
    const std::string live = envelope_text(saves_state(0), 2);
    d.put("", live);
    const Dict got = as::local_description(d.files, SAVE);
    EXPECT_EQ(json::text(got, "text"), live) << "a valid save file is taken at once";
    EXPECT_EQ(json::text(got, "checksum"), digest::sha256_hex(live));
    EXPECT_EQ(json::whole(got, "client_updated_at"), 50);
}

// Breaks the install at one step after another, in the order of the table: checking the envelope,
// writing the .cloud file, having it accepted, keeping the replaced save, renaming and loading.
// Each case expects its own error name and the old live save, byte for byte.
TEST(AccountSaves, AnInstallFailingAtAnyStepLeavesTheLiveSaveLoadable) {
    struct Case {
        const char *error;
        std::function<void(Device &)> arm;
        // Null means a valid envelope of rank 4; only the first case brings a text of its own.
        const char *source;
    };
    const std::string incoming = std::string(SAVE) + ".cloud";
    const std::vector<Case> cases = {
        {"envelope", [](Device &) {}, "not an envelope"},
        {"write", [&](Device &d) { d.files.fail_on(FaultyFileSystem::Op::Write, incoming); }, nullptr},
        {"invalid", [](Device &d) { d.refuse = true; }, nullptr},
        {"keep",
         [](Device &d) {
             d.files.fail_on(FaultyFileSystem::Op::Write, std::string(SAVE) + ".pre_cloud.bak");
         },
         nullptr},
        {"keep", [](Device &d) { d.files.fail_on(FaultyFileSystem::Op::Copy, std::string(SAVE) + ".bak"); },
         nullptr},
        {"rename", [&](Device &d) { d.files.fail_on(FaultyFileSystem::Op::Rename, incoming); }, nullptr},
        {"load", [](Device &d) { d.fail_load = true; }, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error);
        Device d;
        const std::string live = envelope_text(saves_state(1), 3), bak = envelope_text(saves_state(1, 9), 2);
        d.put("", live);
        d.put(".bak", bak);
        // Armed after both files are in place, so the fault meets the install and not the setup.
        c.arm(d);
        const Dict source{{"text", c.source ? std::string(c.source) : envelope_text(saves_state(4), 1)}};
        const Dict r = as::restore(d.files, SAVE, d.hooks(), source, as::local_description(d.files, SAVE));
        EXPECT_FALSE(json::flag(r, "ok"));
        EXPECT_EQ(json::text(r, "error"), c.error);
        // Faults are lifted before the checks, which read through the same file system and would
        // otherwise fail for the wrong reason.
        d.files.clear();
        d.fail_load = false;
        // In the load case the new file has already taken the live name, since the load hook reads
        // that name; restore has to put the old save back.
        EXPECT_EQ(d.read(""), live) << "the live save is the one that was there";
        EXPECT_TRUE(d.hooks().load());
        if (std::string_view(c.error) == "invalid") {
            EXPECT_FALSE(d.files.exists(incoming)) << "a refused save is deleted";
            // An untouched .bak shows that the refusal comes before the step that keeps the
            // replaced save.
            EXPECT_EQ(d.read(".bak"), bak);
        }
    }
}

TEST(AccountSaves, AnInstallOutranksLeftoverCopiesAndKeepsTheMostAdvancedReplacedSave) {
    Device d;
    d.put("", envelope_text(saves_state(2), 5));
    d.put(".tmp", envelope_text(saves_state(0), 40));
    // Three generations compete here: 5 in the live file, 40 in the leftover .tmp and 12 in the
    // running game. The incoming save carries just 1, so it must be stamped anew, above 40, before
    // it goes live.
    d.generation = 12;
    const Dict local = as::local_description(d.files, SAVE);
    const Dict r =
        as::restore(d.files, SAVE, d.hooks(), Dict{{"text", envelope_text(saves_state(1), 1)}}, local);
    ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "error");
    // The installed save has rank 1 although the local one had 2: restore installs what it is
    // given and does not judge which is further on.
    EXPECT_EQ(csl::rank_of(d.loaded), 1);
    EXPECT_GT(json::whole(csl::inspect_envelope(d.read("")), "generation"), 40)
        << "above every local generation, so the loader takes it over the .tmp";
    EXPECT_EQ(d.rank_in(".pre_cloud.bak"), 2) << "the replaced save is kept";
    EXPECT_EQ(d.rank_in(".bak"), 2);

    // A later install replacing a save behind the kept one leaves the kept one.
    d.put(".pre_cloud.bak", envelope_text(saves_state(3), 1));
    // The live save is now the rank 1 from the first install. It is behind the kept rank 3, so it
    // is not kept in its place, even though the incoming rank 5 is ahead of both.
    const Dict again = as::restore(d.files, SAVE, d.hooks(), Dict{{"text", envelope_text(saves_state(5), 1)}},
                                   as::local_description(d.files, SAVE));
    ASSERT_TRUE(json::flag(again, "ok"));
    EXPECT_EQ(d.rank_in(".pre_cloud.bak"), 3);
    EXPECT_EQ(csl::rank_of(d.loaded), 5);
}

// The result carries two flags: installed says the kept save went live, done says recovery need
// not run again. Nothing to recover is done as well; a failed install is not.
TEST(AccountSaves, RecoveryInstallsTheKeptSaveOnlyWhenStrictlyAhead) {
    const auto cloud_of = [](int64_t rank) {
        return Dict{{"summary", csl::summary(saves_state(rank))}, {"checksum", "c"}};
    };
    Device d;
    EXPECT_TRUE(json::flag(as::recover(d.files, SAVE, d.hooks(), {}, {}), "done")) << "nothing kept";

    d.put("", envelope_text(saves_state(1), 3));
    d.put(".pre_cloud.bak", envelope_text(saves_state(2), 1));
    // The kept rank 2 is ahead of both the local rank 1 and the cloud's rank 1, so it is
    // installed.
    Dict r = as::recover(d.files, SAVE, d.hooks(), as::local_description(d.files, SAVE), cloud_of(1));
    EXPECT_TRUE(json::flag(r, "installed"));
    EXPECT_TRUE(json::flag(r, "done"));
    EXPECT_EQ(csl::rank_of(d.loaded), 2);
    r = as::recover(d.files, SAVE, d.hooks(), as::local_description(d.files, SAVE), cloud_of(1));
    EXPECT_FALSE(json::flag(r, "installed")) << "level with the local save now";

    Device level;
    level.put("", envelope_text(saves_state(1), 3));
    level.put(".pre_cloud.bak", envelope_text(saves_state(1), 1));
    r = as::recover(level.files, SAVE, level.hooks(), as::local_description(level.files, SAVE), cloud_of(1));
    EXPECT_TRUE(json::flag(r, "done"));
    EXPECT_FALSE(json::flag(r, "installed"));

    Device failing;
    failing.put("", envelope_text(saves_state(0), 3));
    failing.put(".pre_cloud.bak", envelope_text(saves_state(2), 1));
    // The kept save is ahead, but the loader turns it down, so the recovery stays open.
    failing.refuse = true;
    r = as::recover(failing.files, SAVE, failing.hooks(), as::local_description(failing.files, SAVE), {});
    EXPECT_FALSE(json::flag(r, "done")) << "tried again at the next read";
}

TEST(AccountSaves, TheSnapshotAndTheUnreadableCopyAreWrittenOnceAndNeverReplaced) {
    Device d;
    const Dict raw{{"schema", 1}, {"save", "zz"}};
    ASSERT_TRUE(as::snapshot(d.files, SAVE, d.hooks(), raw));
    // A missing live save is not an error: the snapshot succeeds with the cloud record alone.
    EXPECT_FALSE(d.files.exists(std::string(SAVE) + ".pre106")) << "no save at the first read";
    EXPECT_TRUE(d.files.exists(std::string(SAVE) + ".cloud.pre106.json"));

    const std::string live = envelope_text(saves_state(1), 3);
    d.put("", live);
    // Replaced by hand with a recognisable text, so that a second snapshot writing over it would
    // show.
    d.put(".cloud.pre106.json", "first");
    ASSERT_TRUE(as::snapshot(d.files, SAVE, d.hooks(), raw));
    EXPECT_EQ(d.read(".pre106"), live) << "a later run adds the missing copy";
    EXPECT_EQ(d.read(".cloud.pre106.json"), "first");
    // The live save moves on to rank 2, yet the snapshot must still hold the rank 1 text.
    d.put("", envelope_text(saves_state(2), 4));
    ASSERT_TRUE(as::snapshot(d.files, SAVE, d.hooks(), raw));
    EXPECT_EQ(d.read(".pre106"), live);
    // A .bak now exists and gets a snapshot of its own; failing to write that one makes the whole
    // call fail.
    d.put(".bak", live);
    d.files.fail_on(FaultyFileSystem::Op::Write, std::string(SAVE) + ".bak.pre106");
    EXPECT_FALSE(as::snapshot(d.files, SAVE, d.hooks(), raw));
    d.files.clear();

    ASSERT_TRUE(as::keep_unreadable(d.files, SAVE, Dict{{"save", "first"}}));
    // The second call also reports success, because a copy is already there, but the first text
    // stays.
    ASSERT_TRUE(as::keep_unreadable(d.files, SAVE, Dict{{"save", "second"}}));
    EXPECT_NE(d.read(".cloud_unreadable.json").find("first"), std::string::npos);
}

TEST(AccountSaves, ClearingTheLiveSaveKeepsTheCopies) {
    Device d;
    const std::string text = envelope_text(saves_state(1), 3);
    for (const char *suffix : {"", ".tmp", ".bak", ".pre_cloud.bak"})
        d.put(suffix, text);
    ASSERT_TRUE(as::write_copy(d.files, SAVE, "uid-a", text));
    // Fills the state in memory, so that the last check can see the clear call forget_state.
    d.loaded = saves_state(1);
    as::clear_live_save(d.files, SAVE, d.hooks());
    for (const char *suffix : {"", ".tmp", ".bak"})
        EXPECT_FALSE(d.files.exists(std::string(SAVE) + suffix)) << suffix;
    EXPECT_TRUE(d.files.exists(std::string(SAVE) + ".pre_cloud.bak"));
    EXPECT_FALSE(as::read_copy(d.files, SAVE, "uid-a").empty());
    EXPECT_TRUE(d.loaded.empty());
}
