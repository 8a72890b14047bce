// The cloud save sync on phones whose cloud slots live on the server emulation: the first read and
// its decision, uploads and their timing, failed, conflicting and unanswered writes, documents this
// game cannot open or is too old for, the one-time recovery, and account switches between players
// sharing a device, including a full disk in the middle of one.

#include "cloud/account_saves.h"
#include "cloud/cloud_save_logic.h"
#include "cloud/cloud_save_sync.h"
#include "cloud/cloud_sync.h"
#include "cloud/cloud_sync_fixture.h"

#include <gtest/gtest.h>

namespace {

namespace as = account_saves;
namespace csl = cloud_save_logic;
namespace css = cloud_save_sync;
using cloud_sync_test::Phone;
using cloud_sync_test::progress_state;
using test_support::envelope_text;

// The live save. The side files the tests look for, such as the one-time copy and the kept
// unreadable document, are named by adding a suffix to this name.
constexpr const char *SAVE = "dravik_sarnok_save.json";

// A cloud document of a save of `rank`, as another device would have written it.
Dict document_of(int64_t rank, int64_t generation = 9, int64_t last_seen = 50, int64_t version = 4) {
    // Stage and level are fixed at 10 and 5, so documents from this helper differ in progress by
    // rank alone. A version above 4 makes a save from a newer game.
    return csl::build_document(envelope_text(progress_state(rank, 10, 5, last_seen), generation, version),
                               "0.1.0");
}

// The device signs in again as `uid` on the record it already has.
void resume_as(Phone &p, const char *uid, const char *provider = "google") {
    // The record is edited on disk and the sign-in answer queued before start(), so both are in
    // place when the node comes up.
    cloud_meta::Meta meta = cloud_meta::load(*p.files, cloud_meta::FILE_NAME);
    meta.signed_in_before = true;
    cloud_meta::save(*p.files, cloud_meta::FILE_NAME, meta);
    p.auth_answers.push_back(Phone::signed_in(uid, provider));
    p.start();
}

// Unlike resume_as, this signs out and in on a running node. The answer is queued first because
// sign_in() is what consumes it.
void switch_to(Phone &p, const char *uid, const char *provider = "google") {
    p.node->sign_out();
    p.auth_answers.push_back(Phone::signed_in(uid, provider));
    p.node->sign_in();
}

// Worked out from the save file as it is now, so it can be held against the checksum in a slot or
// in the node's record.
std::string local_checksum(Phone &p) {
    return json::text(as::local_description(*p.files, SAVE), "checksum");
}

// The rank comes from the save packed in the slot, since opening a document ignores its stored
// summary. An empty slot and one that does not open both give -1.
int64_t slot_rank(Phone &p, const std::string &uid) {
    const Dict opened = csl::open_document(p.slot_of(uid));
    return json::flag(opened, "ok") ? json::whole(json::rec(opened, "summary"), "rank") : -1;
}

// Reads the file on disk, whereas game.rank() asks the running game; an install has to change
// both. Without a live save the answer is -1.
int64_t live_rank(Phone &p) {
    const Dict live = as::local_description(*p.files, SAVE);
    return live.empty() ? -1 : json::whole(json::rec(live, "summary"), "rank");
}

TEST(CloudSaveSyncTiming, UploadsWaitTheDebounceOrTheRoutineGapByReason) {
    struct Case {
        const char *what;
        bool uploaded_before;
        double since_upload;
        std::vector<std::pair<const char *, bool>> requests;
        // The gap counts from the last upload: 30 s gone and 90 s to wait make 120 s. After 200 s
        // the gap is over and the 4 s debounce is all that remains.
        double due_after; // seconds after the requests; negative: no countdown
        // A routine request counts as urgent before the first upload of the run, but not after
        // one, even when the gap is long over.
        bool urgent;
    } cases[] = {
        {"a routine request 30 s after an upload waits out the gap",
         true,
         30.0,
         {{"progress", true}},
         90.0,
         false},
        {"an urgent request at that moment waits the debounce", true, 30.0, {{"purchase", true}}, 4.0, true},
        {"a routine request before the first upload of the run",
         false,
         30.0,
         {{"progress", true}},
         4.0,
         true},
        {"a routine request long after the last upload", true, 200.0, {{"card", true}}, 4.0, false},
        {"a shorter countdown already running goes on",
         true,
         30.0,
         {{"purchase", true}, {"board", true}},
         4.0,
         true},
        {"a shorter wait replaces a longer countdown",
         true,
         30.0,
         {{"progress", true}, {"name", true}},
         4.0,
         true},
        {"a change that is not important waits for the next upload",
         true,
         30.0,
         {{"progress", false}},
         -1.0,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        css::Uploads u;
        // A success restarts the time since the last upload, which the advance below then moves on
        // to the moment of the request.
        if (c.uploaded_before)
            u.succeeded();
        EXPECT_FALSE(u.advance(c.since_upload));
        for (const auto &[reason, important] : c.requests)
            u.request(reason, important);
        // An unimportant change is pending too; it just starts no countdown of its own and goes
        // along with the next upload.
        EXPECT_TRUE(u.pending());
        EXPECT_EQ(u.urgent(), c.urgent);
        if (c.due_after < 0.0) {
            EXPECT_LT(u.countdown(), 0.0);
            continue;
        }
        EXPECT_DOUBLE_EQ(u.countdown(), c.due_after);
        // The step on which advance() reports the upload due is not added in the loop, hence the
        // extra 0.5 below: a 4 s wait ends on the eighth call with waited at 3.5. Steps of 0.5 add
        // up exactly in binary, and the 400 s bound ends the loop if nothing falls due.
        double waited = 0.0;
        while (!u.advance(0.5) && waited < 400.0)
            waited += 0.5;
        EXPECT_DOUBLE_EQ(waited + 0.5, c.due_after);
    }
}

TEST(CloudSaveSyncTiming, PeriodicUploadsBackgroundUploadsAndFailures) {
    css::Uploads u;
    double t = 0.0;
    // Nothing is requested here, so the periodic timer alone has to make the upload due. As above,
    // the last step is added afterwards.
    while (!u.advance(1.0))
        t += 1.0;
    EXPECT_DOUBLE_EQ(t + 1.0, css::PERIODIC);
    EXPECT_TRUE(u.pending()) << "the periodic upload counts as a change to send";

    // Going to the background uploads when 30 s have passed since the last upload, when the change
    // is urgent, or when nothing was uploaded in this run. Only the first row meets none of these.
    struct Pause {
        bool uploaded_once;
        double since;
        bool urgent;
        bool due;
    } pauses[] = {{true, 10.0, false, false},
                  {true, 30.0, false, true},
                  {true, 10.0, true, true},
                  {false, 10.0, false, true}};
    for (const Pause &p : pauses)
        EXPECT_EQ(css::pause_upload_due(p.uploaded_once, p.since, p.urgent), p.due)
            << p.uploaded_once << " " << p.since << " " << p.urgent;

    css::Uploads failing;
    failing.begin();
    // Every call to failed() counts one failure, even inside an expectation, so the order of these
    // lines matters. The first starts the retry countdown and returns false; the second returns
    // true and sets the count back to 0.
    EXPECT_FALSE(failing.failed()) << "the first failure retries";
    EXPECT_DOUBLE_EQ(failing.countdown(), css::RETRY);
    EXPECT_TRUE(failing.pending());
    EXPECT_TRUE(failing.failed()) << "the second in a row reads again";
    EXPECT_EQ(failing.failures(), 0);
    // One failure, then a success, then another failure: had the success not cleared the count,
    // the last call would be the second in a row and return true.
    failing.failed();
    failing.succeeded();
    EXPECT_FALSE(failing.failed()) << "a success starts the count again";
}

TEST(CloudSaveSyncTiming, SignaturesFollowProgressAndLook) {
    Dict state = progress_state(2, 40, 7);
    // Rank, stage and level in that order; a change in any of them changes the text, which makes
    // it enough to compare two signatures.
    EXPECT_EQ(css::progress_signature(state), "2:40:7");
    // A state without a look still has a signature: garb 0 and three empty parts for weapon, frame
    // and look weapon.
    EXPECT_EQ(css::look_signature(state), "0|||");
    state["player_profile"] =
        Dict{{"worn_garb", 3}, {"portrait_frame", "frame_ember"}, {"look_weapon", "w2"}};
    state["equipment_collection"] = Dict{{"equipped", Dict{{"weapon", "scythe:4"}}}};
    EXPECT_EQ(css::look_signature(state), "3|scythe:4|frame_ember|w2");
    EXPECT_TRUE(css::routine_reason("board"));
    EXPECT_FALSE(css::routine_reason("purchase"));
}

TEST(CloudSaveSync, TheFirstReadSettlesByWhatTheSlotHolds) {
    struct Case {
        const char *what;
        int64_t local_rank; // -1: no local save
        // The document is made by a function so that a row can adjust it, as the schema row does,
        // and an empty Dict leaves the slot empty.
        std::function<Dict()> cloud;
        const char *status;
        size_t writes;
        int64_t rank_after; // the live save's rank afterwards
    } cases[] = {
        {"an empty slot takes the local save", 2, [] { return Dict{}; }, "ready", 1, 2},
        {"nothing on either side", -1, [] { return Dict{}; }, "ready", 0, -1},
        {"a cloud save ahead is installed", 1, [] { return document_of(3); }, "ready", 0, 3},
        {"a cloud save behind is overwritten", 3, [] { return document_of(1); }, "ready", 1, 3},
        {"a cloud save of a newer game is left alone", 1, [] { return document_of(3, 9, 50, 5); },
         "cloud_newer", 0, 1},
        {"a cloud schema above ours is left alone", 1,
         [] {
             // The save inside is one this game could open. The higher schema alone has to stop
             // both the install and the overwrite.
             Dict doc = document_of(3);
             doc["schema"] = 2;
             return doc;
         },
         "cloud_newer", 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Phone p;
        // The local save has to exist before the node starts, because the first read compares the
        // slot against it.
        if (c.local_rank >= 0)
            p.game.play(progress_state(c.local_rank));
        if (Dict doc = c.cloud(); !doc.empty())
            p.put_slot("uid-1", doc);
        p.start_signed_in();
        p.run(1.0);
        EXPECT_EQ(p.node->status(), c.status);
        EXPECT_EQ(p.writes.size(), c.writes);
        EXPECT_EQ(live_rank(p), c.rank_after);
        // After an upload the slot, the record and the live save carry one checksum. That recorded
        // value is what a later decision takes as the last synced one.
        if (c.writes > 0) {
            EXPECT_EQ(json::text(p.slot_of("uid-1"), "checksum"), local_checksum(p));
            EXPECT_EQ(p.node->meta().cloud_checksum, local_checksum(p));
        }
        // A save left alone because the cloud is newer is not checked for an owner, nor is a phone
        // with no save at all.
        if (std::string(c.status) == "ready" && c.rank_after >= 0)
            EXPECT_EQ(p.node->save_owner(), "uid-1");
    }
}

TEST(CloudSaveSync, AnInstalledCloudSaveIsPlayedAndReportedAfterItLanded) {
    Phone p;
    p.game.play(progress_state(1));
    p.put_slot("uid-1", document_of(3));
    p.start_signed_in();
    p.run(1.0);
    // The file alone would not be enough: a game still running the old state could save it over
    // the installed one.
    EXPECT_EQ(p.game.rank(), 3) << "the game loaded the installed save";
    EXPECT_EQ(p.restored, 1);
    EXPECT_EQ(p.events("cloud_restore").size(), 1u);
    // What is recorded is the checksum of the document in the slot, not that of the installed
    // file. The next write has to name the former to be accepted.
    EXPECT_EQ(p.node->meta().cloud_checksum, json::text(p.slot_of("uid-1"), "checksum"));
    EXPECT_EQ(p.files->read_text(std::string(SAVE) + ".pre106").has_value(), true)
        << "the one-time copy of the save as it was";
    // The installed envelope is printed again with a new generation, so it differs from the cloud's
    // checksum by design: the next upload sends it once.
    p.node->request_upload("purchase", true);
    // Five seconds cover the 4 s debounce and leave time for the write.
    p.run(5.0);
    EXPECT_EQ(p.writes.size(), 1u);
}

TEST(CloudSaveSync, AnEqualSaveIsNeverWrittenAgainEvenAtThePeriodicUpload) {
    Phone p;
    p.game.play(progress_state(2));
    p.start_signed_in();
    p.run(1.0);
    ASSERT_EQ(p.writes.size(), 1u);
    // The periodic upload falls due in this span, but the live save still has the checksum
    // recorded for the cloud, so nothing is sent.
    p.run(css::PERIODIC + 1.0, 1.0);
    EXPECT_EQ(p.writes.size(), 1u) << "the cloud holds this save already";
    // One stage further gives the save a new checksum. No upload is requested by the test itself.
    p.game.play(progress_state(2, 11));
    p.run(css::PERIODIC + 1.0, 1.0);
    EXPECT_EQ(p.writes.size(), 2u) << "a change goes at the periodic upload at the latest";
    // A recorded write pairs the document sent with the checksum expected in the slot. The second
    // write must therefore name the checksum of the first document.
    EXPECT_EQ(p.writes.back().second, p.writes.front().first.at("checksum").get_string())
        << "each write expects the checksum it replaces";
}

TEST(CloudSaveSync, ACachedEmptyReadIsRetriedAndNeverUploads) {
    Phone p;
    p.game.play(progress_state(2));
    // An empty answer from the cache says nothing about the server's slot. Taking it as an empty
    // slot would upload over a save that may be there. This one scripted answer is used up by the
    // first read, and the next one reaches the emulated slot.
    p.read_answers.push_back(Dict{{"ok", true}, {"exists", false}, {"from_cache", true}});
    p.start_signed_in();
    p.run(1.0);
    EXPECT_EQ(p.node->status(), "checking");
    EXPECT_TRUE(p.writes.empty());
    // One second has already run, so this stops just short of the retry; the four seconds after it
    // carry the clock past it.
    p.run(css::RETRY - 2.0, 1.0);
    EXPECT_EQ(p.calls("readSave"), 1);
    p.run(4.0, 1.0);
    EXPECT_EQ(p.calls("readSave"), 2);
    EXPECT_EQ(p.node->status(), "ready");
    EXPECT_EQ(p.writes.size(), 1u) << "the real answer, an empty slot, uploads";
}

TEST(CloudSaveSync, AReadAnsweredForAnotherAccountIsDropped) {
    Phone p;
    p.game.play(progress_state(1));
    // The reply names uid-0 while uid-1 is signed in. Its rank 6 is well ahead of the local rank
    // 1, so without the check on the account it would be installed.
    p.read_answers.push_back(
        Dict{{"ok", true}, {"exists", true}, {"data", document_of(6)}, {"uid", "uid-0"}});
    p.start_signed_in();
    p.run(1.0);
    EXPECT_EQ(p.node->status(), "checking");
    EXPECT_EQ(p.game.rank(), 1) << "another player's save is never installed";
    EXPECT_TRUE(p.writes.empty());
}

TEST(CloudSaveSync, AnUnreadableCloudSaveIsKeptOnceAndOnlyOverwrittenWhenBehind) {
    // The save text is not Base64 and cannot be opened, but the summary beside it can be read.
    // With no save to work from, that stored summary is what tells whether the cloud is ahead.
    const auto unreadable = [](int64_t rank, const char *checksum) {
        return Dict{{"schema", 1},
                    {"save_version", 4},
                    {"encoding", "gzip-base64"},
                    {"save", "!!!"},
                    {"size", 10},
                    {"checksum", checksum},
                    {"generation", 3},
                    {"client_updated_at", 50},
                    {"summary", csl::summary(progress_state(rank))}};
    };
    const std::string kept = std::string(SAVE) + ".cloud_unreadable.json";
    {
        SCOPED_TRACE("ahead of the local save");
        Phone p;
        // Rank 2 against 5: uploading would destroy a better save that a later read might still
        // open, so the node keeps its status at "checking" and writes nothing.
        p.game.play(progress_state(2));
        p.put_slot("uid-1", unreadable(5, "aaaa"));
        p.start_signed_in();
        p.run(1.0);
        EXPECT_EQ(p.node->status(), "checking");
        EXPECT_TRUE(p.writes.empty());
        const std::optional<std::string> first = p.files->read_text(kept);
        ASSERT_TRUE(first);
        // The second document differs from the first in rank and checksum, so a kept file that was
        // written again would show.
        p.put_slot("uid-1", unreadable(6, "bbbb"));
        p.run(css::RETRY + 3.0, 1.0);
        EXPECT_EQ(p.calls("readSave"), 2) << "read again after the retry gap";
        EXPECT_TRUE(p.writes.empty());
        EXPECT_EQ(p.files->read_text(kept), first) << "the first unreadable document is the one kept";
        EXPECT_EQ(live_rank(p), 2);
    }
    {
        SCOPED_TRACE("behind the local save");
        Phone p;
        // Rank 4 against 1: nothing further on can be lost, so the document that does not open may
        // be replaced.
        p.game.play(progress_state(4));
        p.put_slot("uid-1", unreadable(1, "cccc"));
        p.start_signed_in();
        p.run(1.0);
        EXPECT_EQ(p.node->status(), "ready");
        ASSERT_EQ(p.writes.size(), 1u);
        // The expected checksum is the one stated by the document, so a slot changed by another
        // device in the meantime would make the write a conflict instead of a loss.
        EXPECT_EQ(p.writes[0].second, "cccc") << "it replaces exactly that document";
        EXPECT_EQ(slot_rank(p, "uid-1"), 4);
    }
}

TEST(CloudSaveSync, AConflictReadsAgainAndDecidesAnew) {
    Phone p;
    p.game.play(progress_state(2));
    p.start_signed_in();
    p.run(1.0);
    ASSERT_EQ(p.writes.size(), 1u);
    // Another device of the account went further meanwhile.
    p.put_slot("uid-1", document_of(5, 30));
    // A local change is needed, since a save with the recorded checksum would not be sent and no
    // conflict could come up.
    p.game.play(progress_state(2, 12));
    p.node->request_upload("purchase", true);
    p.run(css::DEBOUNCE + 1.0);
    // The refused write is counted as well: one from the start and one that met the other device's
    // document. There is no third, because the new decision installs rank 5 instead of uploading.
    EXPECT_EQ(p.writes.size(), 2u);
    EXPECT_EQ(p.calls("readSave"), 2) << "the conflict sent the node back to reading";
    EXPECT_EQ(p.node->status(), "ready");
    EXPECT_EQ(p.game.rank(), 5) << "the further save won and was installed";
    EXPECT_EQ(slot_rank(p, "uid-1"), 5);
}

TEST(CloudSaveSync, FailedWritesRetryAndTheSecondInARowReadsAgain) {
    Phone p;
    p.game.play(progress_state(2));
    // Two scripted failures; the third write finds no answer queued and reaches the emulated slot.
    p.write_answers.push_back(Dict{{"ok", false}, {"error_code", "write_failed"}});
    p.write_answers.push_back(Dict{{"ok", false}, {"error_code", "write_failed"}});
    p.start_signed_in();
    p.run(1.0);
    ASSERT_EQ(p.writes.size(), 1u);
    // A failed write is no reason to doubt the last read, so the status stays "ready" and only the
    // upload is tried again.
    EXPECT_EQ(p.node->status(), "ready");
    p.run(css::RETRY - 1.0, 1.0);
    EXPECT_EQ(p.writes.size(), 1u) << "the retry waits its gap";
    p.run(3.0, 1.0);
    ASSERT_EQ(p.writes.size(), 2u);
    // The second failure is the one for which failed() returns true. The slot may have changed
    // unnoticed by then, so the node decides anew from a fresh read.
    EXPECT_EQ(p.calls("readSave"), 2) << "two failures in a row read the cloud again";
    p.run(3.0, 1.0);
    EXPECT_EQ(p.writes.size(), 3u) << "the fresh read decides an upload, which goes through";
    EXPECT_EQ(slot_rank(p, "uid-1"), 2);
}

TEST(CloudSaveSync, AWriteWithoutAReplyTimesOutAndUploadsGoOn) {
    Phone p;
    p.game.play(progress_state(2));
    // An empty optional stands for a reply that does not come, so only the time-out can end this
    // write.
    p.write_answers.push_back(std::nullopt);
    p.start_signed_in();
    p.run(1.0);
    ASSERT_EQ(p.writes.size(), 1u);
    // Meanwhile the player buys something: the request waits for the write in flight.
    p.game.play(progress_state(2, 12));
    // The debounce runs out while the first write is still open. The request must be held back and
    // not dropped, as the final checksum shows.
    p.node->request_upload("purchase", true);
    p.run(css::DEBOUNCE + 1.0);
    EXPECT_EQ(p.writes.size(), 1u) << "one write in flight at a time";
    // The limit is in milliseconds and the run takes seconds. The clock already stands some
    // seconds into the wait, so a full time-out more is sure to pass it.
    p.run(cloud_backend::OP_TIMEOUT_MS / 1000.0, 1.0);
    EXPECT_EQ(p.node->uploads().failures(), 1) << "the time-out counts as one failed write";
    p.run(css::RETRY + 3.0, 1.0);
    ASSERT_EQ(p.writes.size(), 2u) << "the next upload goes after the retry gap";
    // One failure retries without reading again, so the read from the start is still the only one.
    EXPECT_EQ(p.calls("readSave"), 1);
    EXPECT_EQ(slot_rank(p, "uid-1"), 2);
    EXPECT_EQ(json::text(p.slot_of("uid-1"), "checksum"), local_checksum(p)) << "the latest save went";
}

TEST(CloudSaveSync, ProgressAndLookPollsAskForUploads) {
    Phone p;
    p.game.play(progress_state(2, 10));
    p.start_signed_in();
    p.run(1.0);
    ASSERT_EQ(p.writes.size(), 1u);
    p.run(2.0);
    // From here no upload is requested by the test. The node has to notice each change by itself,
    // and each 1.5 s run gives its poll time to do so.
    p.game.play(progress_state(3, 10));
    p.run(1.5);
    EXPECT_EQ(p.events("promotion").size(), 1u);
    // The event carries the rank as text, not as a number.
    EXPECT_EQ(json::text(p.events("promotion")[0], "rank"), "3");
    p.game.play(progress_state(3, 11));
    p.run(1.5);
    EXPECT_EQ(p.events("stage_reached").size(), 1u);
    // Rank and stage stay the same and the level alone rises, which changes the signature but is
    // no milestone to log.
    p.game.play(progress_state(3, 11, 6));
    p.run(1.5);
    EXPECT_EQ(p.events("stage_reached").size(), 1u) << "a level alone logs nothing";
    EXPECT_EQ(p.writes.size(), 1u) << "routine changes wait out the gap after an upload";
    // About 6.5 s have passed since the upload, so a full gap more is certain to end the wait. The
    // rank, stage and level changes go up together in one write.
    p.run(css::ROUTINE_GAP, 1.0);
    EXPECT_EQ(p.writes.size(), 2u);

    Dict look = progress_state(3, 11, 6);
    // Progress is unchanged, so the countdown can come from the look signature alone. A negative
    // countdown would mean that none is running.
    look["player_profile"] = Dict{{"worn_garb", 2}};
    p.game.play(look);
    p.run(1.5);
    EXPECT_GE(p.node->uploads().countdown(), 0.0) << "a new look asks for the card upload";
}

TEST(CloudSaveSync, GoingToTheBackgroundUploadsOnlyWhenDue) {
    Phone p;
    p.game.play(progress_state(2));
    p.start_signed_in();
    p.run(1.0);
    ASSERT_EQ(p.writes.size(), 1u);
    // Ten seconds are below the 30 s a pause asks for after an upload. The 25 s that follow bring
    // it to 35 s, and the same change then goes up.
    p.run(10.0, 1.0);
    p.game.play(progress_state(2, 12));
    p.node->app_paused();
    EXPECT_EQ(p.writes.size(), 1u) << "10 s after an upload, nothing urgent";
    p.run(25.0, 1.0);
    p.node->app_paused();
    EXPECT_EQ(p.writes.size(), 2u);
    // Gives the write from the pause time to be answered, as a second one does not start while one
    // is in flight.
    p.run(0.5);
    p.game.play(progress_state(2, 13));
    // Half a second after an upload a pause would send nothing, but closing does not wait for any
    // gap.
    p.node->app_closing();
    EXPECT_EQ(p.writes.size(), 3u) << "a window close uploads at once";
    p.game.read_only = true;
    p.game.play(progress_state(2, 14));
    p.node->app_closing();
    EXPECT_EQ(p.writes.size(), 3u) << "a read-only session uploads nothing";
}

TEST(CloudSaveSync, RecoveryInstallsTheKeptSaveOnceWhenStrictlyAhead) {
    // Rank 3 is strictly ahead of the local and the cloud save, both of rank 1. A kept save of
    // rank 1 is not, and must change nothing.
    for (int64_t kept_rank : {3, 1}) {
        SCOPED_TRACE(kept_rank);
        Phone p;
        p.game.play(progress_state(1));
        p.files->write_text(std::string(SAVE) + ".pre_cloud.bak",
                            envelope_text(progress_state(kept_rank), 2));
        p.put_slot("uid-1", document_of(1, 2, 50));
        p.start_signed_in();
        p.run(1.0);
        // The recovery is marked as done in both rounds. A kept save that did not win is not
        // looked at again, so it cannot come back in a later run.
        EXPECT_TRUE(p.node->meta().recovery_done);
        EXPECT_EQ(p.events("cloud_recovery").size(), kept_rank > 1 ? 1u : 0u);
        EXPECT_EQ(p.game.rank(), kept_rank > 1 ? 3 : 1);
        EXPECT_EQ(p.node->status(), "ready");
        if (kept_rank > 1)
            EXPECT_EQ(slot_rank(p, "uid-1"), 3) << "the recovered save goes to the cloud";
    }
}

// Two devices on one server: players A and B share the first device.
struct TwoDevices {
    // The order of the members matters: the second phone is built on the first one's server, so
    // the first has to be constructed before it and is destroyed after it.
    Phone first;
    Phone second{first.server};
};

TEST(CloudSaveSyncAccounts, PlayersSwitchingOnOneDeviceEachKeepTheirSave) {
    TwoDevices d;
    Phone &p = d.first;
    // B plays on a device of their own first.
    d.second.game.play(progress_state(5));
    // B has no record on the first device at this point; the slot on the shared server is the one
    // trace of that player it can find.
    d.second.auth_answers.push_back(Phone::signed_in("uid-B"));
    d.second.start();
    d.second.run(1.0);
    // Asked through the first phone on purpose, which shows that both devices look at the same
    // slots.
    ASSERT_EQ(slot_rank(p, "uid-B"), 5);

    p.game.play(progress_state(2));
    // The save played just before becomes A's on this sign-in, which gives the later switch an
    // owner to keep it for.
    resume_as(p, "uid-A");
    p.run(1.0);
    ASSERT_EQ(p.node->save_owner(), "uid-A");
    switch_to(p, "uid-B");
    p.run(1.0);
    EXPECT_EQ(p.node->status(), "ready");
    EXPECT_EQ(p.game.rank(), 5) << "B's cloud save is installed";
    EXPECT_EQ(p.node->save_owner(), "uid-B");
    // The copy is read from the device and not from the cloud, so A's progress would be kept even
    // if the last upload had not gone through.
    EXPECT_EQ(csl::rank_of(json::rec(as::read_copy(*p.files, SAVE, "uid-A"), "state")), 2)
        << "A's save waits in A's copy";
    EXPECT_EQ(slot_rank(p, "uid-A"), 2);

    // A's copy is at rank 2 in both rounds. Against a cloud save of rank 4 the cloud wins; against
    // rank 1 the copy becomes live again and is uploaded. The first round leaves the copy at rank
    // 4, which is why it is written anew at the end.
    for (bool copy_ahead : {false, true}) {
        SCOPED_TRACE(copy_ahead ? "A's copy ahead of A's cloud save" : "A's cloud save ahead");
        // A went on elsewhere, or the copy on this device is the further one.
        p.put_slot("uid-A", document_of(copy_ahead ? 1 : 4, 40));
        switch_to(p, "uid-A");
        p.run(1.0);
        EXPECT_EQ(p.node->status(), "ready");
        EXPECT_EQ(p.game.rank(), copy_ahead ? 2 : 4);
        EXPECT_EQ(slot_rank(p, "uid-A"), copy_ahead ? 2 : 4) << "a copy that was ahead is uploaded";
        // B's slot has to stay at 5 throughout: an upload of A's live save under the wrong account
        // would show here.
        EXPECT_EQ(slot_rank(p, "uid-B"), 5);
        EXPECT_EQ(csl::rank_of(json::rec(as::read_copy(*p.files, SAVE, "uid-B"), "state")), 5);
        switch_to(p, "uid-B");
        p.run(1.0);
        ASSERT_EQ(p.game.rank(), 5);
        // A's copy goes back to rank 2 for the next round.
        as::write_copy(*p.files, SAVE, "uid-A", envelope_text(progress_state(2), 3));
    }
}

TEST(CloudSaveSyncAccounts, AGuestsSaveGoesOnUnderTheGoogleAccountItSignsInTo) {
    TwoDevices d;
    Phone &p = d.first;
    p.game.play(progress_state(3));
    // No sign-in answer is queued yet, so the phone starts without an account and the guest is
    // created by the call below.
    p.start();
    p.auth_answers.push_back(Phone::signed_in("guest-1", "anonymous"));
    p.node->play_as_guest();
    p.run(1.0);
    ASSERT_EQ(p.node->save_owner(), "guest-1");
    // The guest signs in to a Google account of their own.
    p.auth_answers.push_back(Phone::signed_in("uid-G"));
    // There is no sign-out in between, unlike in switch_to. The live save belongs to the guest who
    // is signing in, so it goes on and is not put aside as another player's.
    p.node->sign_in();
    p.run(1.0);
    EXPECT_EQ(p.node->status(), "ready");
    EXPECT_EQ(p.game.rank(), 3) << "the guest's save stays live";
    EXPECT_EQ(p.fresh, 0);
    EXPECT_EQ(slot_rank(p, "uid-G"), 3) << "and is uploaded under the Google account";
    EXPECT_EQ(p.node->save_owner(), "uid-G");
    // The record must stop calling the owner anonymous. A later sign-in to another account would
    // otherwise treat this save as a guest's and carry it over.
    EXPECT_EQ(p.node->meta().owner_provider, "google");

    // The Google account on the second device finds that save.
    d.second.auth_answers.push_back(Phone::signed_in("uid-G"));
    // This device has no local save, so the document in the slot is downloaded and installed.
    d.second.start();
    d.second.run(1.0);
    EXPECT_EQ(d.second.game.rank(), 3);
}

TEST(CloudSaveSyncAccounts, AnAccountWithNothingStartsANewCharacterOnceThePreviousSaveIsKept) {
    struct Case {
        const char *what;
        std::function<void(Phone &)> break_disk;
    } cases[] = {
        {"the copy is written and reads back", [](Phone &) {}},
        {"a full disk refuses the copy",
         [](Phone &p) {
             // The copy goes to a temporary name first, so that is where a write has to fail. The
             // other broken row fails the read of the finished copy, which the switch needs to
             // verify it.
             p.faulty.fail_on(FaultyFileSystem::Op::Write, as::copy_path(SAVE, "uid-A") + ".tmp");
         }},
        {"the copy reads back differently",
         [](Phone &p) { p.faulty.fail_on(FaultyFileSystem::Op::Read, as::copy_path(SAVE, "uid-A")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Phone p;
        p.game.play(progress_state(4));
        resume_as(p, "uid-A");
        p.run(1.0);
        ASSERT_EQ(p.node->save_owner(), "uid-A");
        // The exact text is remembered, because a save with the same rank could still have been
        // rewritten.
        const std::optional<std::string> live = p.files->read_text(SAVE);
        // The sign-out's own copy is taken away, so the switch has to keep the save itself.
        p.node->sign_out();
        as::remove_copy(*p.files, SAVE, "uid-A");
        // The fault is set after the sign-out and the removal, so it hits the copy made by the
        // switch and not those steps.
        c.break_disk(p);
        p.auth_answers.push_back(Phone::signed_in("uid-B"));
        p.node->sign_in();
        p.run(1.0);
        // Goes by the text of the first row, so the two literals have to be changed together.
        const bool broken = std::string(c.what) != "the copy is written and reads back";
        if (broken) {
            // B has no cloud save, so finishing the switch would remove the live file. While A's
            // save is not known to be kept, that file is its only copy on the device, and the
            // switch has to wait.
            EXPECT_EQ(p.files->read_text(SAVE), live) << "the live save is untouched";
            EXPECT_EQ(p.game.rank(), 4);
            EXPECT_EQ(p.fresh, 0);
            EXPECT_TRUE(p.node->account_switch_pending());
            EXPECT_EQ(p.node->status(), "checking");
            ASSERT_FALSE(p.toasts.empty());
            EXPECT_EQ(p.toasts.back(), CloudSync::AUTH_FAILED);
            // Once the disk works, the retry completes the switch by itself; the test does not
            // sign in a second time.
            p.faulty.clear();
            p.run(css::RETRY + 3.0, 1.0);
        }
        EXPECT_FALSE(p.node->account_switch_pending());
        EXPECT_EQ(p.node->status(), "ready");
        EXPECT_EQ(p.fresh, 1) << "the creation screen comes up for B";
        // The old save is gone from its live place and from the game, while the check below finds
        // it at rank 4 in A's copy.
        EXPECT_FALSE(p.files->exists(SAVE));
        EXPECT_TRUE(p.game.state.empty());
        EXPECT_EQ(p.events("account_new_character").size(), 1u);
        EXPECT_EQ(csl::rank_of(json::rec(as::read_copy(*p.files, SAVE, "uid-A"), "state")), 4);
        EXPECT_EQ(p.node->save_owner(), "uid-B");
    }
}

TEST(CloudSaveSyncAccounts, AnUnopenableCloudSaveOfTheNewAccountHoldsTheSwitch) {
    Phone p;
    p.game.play(progress_state(4));
    resume_as(p, "uid-A");
    p.run(1.0);
    // The document keeps its valid summary, size and checksum; only the packed text is broken.
    // Treating it as an empty slot would start a new character for a player who has a save.
    Dict broken = document_of(2);
    broken["save"] = "!!!";
    p.put_slot("uid-B", broken);
    switch_to(p, "uid-B");
    p.run(1.0);
    EXPECT_EQ(p.node->status(), "checking");
    EXPECT_TRUE(p.node->account_switch_pending());
    EXPECT_EQ(p.game.rank(), 4) << "the live save stays";
    EXPECT_EQ(p.fresh, 0);
    // A's save is put into its copy even though the switch cannot go on yet.
    EXPECT_FALSE(as::read_copy(*p.files, SAVE, "uid-A").empty());
    p.run(css::RETRY + 3.0, 1.0);
    // One read for A, the first for B, and one retry for B.
    EXPECT_EQ(p.calls("readSave"), 3) << "read again every minute";
    p.put_slot("uid-B", document_of(2, 50));
    p.run(css::RETRY + 3.0, 1.0);
    EXPECT_EQ(p.node->status(), "ready");
    // Rank 2 is installed over a live rank 4. Progress is not compared here, because the live save
    // belongs to A and must not be uploaded for B.
    EXPECT_EQ(p.game.rank(), 2) << "B's save, once it opens";
}

TEST(CloudSaveSyncAccounts, DeletingTheAccountRemovesItsCopy) {
    Phone p;
    p.game.play(progress_state(2));
    resume_as(p, "uid-A");
    p.run(1.0);
    // Both copies are written by hand, so each is certain to exist before the deletion and the two
    // checks at the end mean something.
    as::write_copy(*p.files, SAVE, "uid-A", envelope_text(progress_state(2), 3));
    as::write_copy(*p.files, SAVE, "uid-B", envelope_text(progress_state(1), 3));
    bool done = false;
    // The answer comes through the callback while the phone runs, so done is checked after the run
    // and not right after the call.
    p.node->delete_account([&](const Dict &r) { done = json::flag(r, "ok"); });
    p.run(0.5);
    ASSERT_TRUE(done);
    EXPECT_TRUE(as::read_copy(*p.files, SAVE, "uid-A").empty());
    EXPECT_FALSE(as::read_copy(*p.files, SAVE, "uid-B").empty()) << "another player's copy stays";
}

} // namespace
