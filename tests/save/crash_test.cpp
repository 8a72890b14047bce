// Crash safety of a save over a committed one: whatever operation of the next save the process dies
// at (cleanly, in the middle of a write, or with the power), a fresh game loads either the save being
// written or the last one that succeeded, exactly as written; never an older, damaged or empty one.

#include "base/log.h"
#include "crash_file_system.h"
#include "game/content_db.h"
#include "save/game_saver.h"
#include "save_builder.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

using namespace test_support;
using crash_test::CrashFileSystem;

namespace {

const std::string CRASH_SAVE = GameState::SAVE_FILE_NAME;

struct World {
    World() : server(clock) { data = std::make_shared<const ContentDB>(test_root().pack()); }
    std::unique_ptr<GameState> game(FileSystem &files) {
        GameServices services{&files, &test_root().pack(), &clock, &server};
        return std::make_unique<GameState>(services, data);
    }
    ManualClock clock;
    ServerClock server;
    std::shared_ptr<const ContentDB> data;
};

std::string payload_of(const std::string &envelope) {
    json::Parsed env = json::parse(envelope);
    return env.ok() && env.value.is_object() ? json::text(env.value.as_object(), "payload") : "";
}

enum class Stop { Clean, Torn, PowerLoss };

void sweep_the_next_save(bool links) {
    log_line::TestSink sink;
    World world;

    // A committed save of generation G - 1, after an earlier one so that a backup exists too.
    // The state is loaded once before it is saved again, so a load adds nothing to what the files hold
    // (the profile id and the sub-states a load ensures).
    CrashFileSystem committed;
    if (!links)
        committed.refuse_links();
    {
        auto game = world.game(committed);
        game->state() = small_state();
        ASSERT_TRUE(json::flag(game->save_game(), "ok"));
        ASSERT_TRUE(json::flag(game->load_game(false), "ok"));
        game->state()["gold"] = 40.0;
        ASSERT_TRUE(json::flag(game->save_game(), "ok"));
    }
    const std::map<std::string, std::string> start = committed.process_view();
    const int64_t previous = 2;
    const std::string previous_payload = payload_of(start.at(CRASH_SAVE));

    // The save under test, run once to learn its operations and what it writes.
    auto run_save = [&](CrashFileSystem &files) {
        auto game = world.game(files);
        Dict loaded = game->load_game(false);
        EXPECT_TRUE(json::flag(loaded, "ok"));
        game->state()["gold"] = 777.0;
        return game;
    };
    int operations = 0;
    std::string written_payload;
    {
        CrashFileSystem dry(start);
        if (!links)
            dry.refuse_links();
        auto game = run_save(dry);
        dry.arm(1'000'000, false);
        ASSERT_TRUE(json::flag(game->save_game(), "ok"));
        operations = dry.operations();
        written_payload = payload_of(dry.process_view().at(CRASH_SAVE));
    }
    ASSERT_GT(operations, 5);
    ASSERT_NE(written_payload, previous_payload);

    // Both outcomes occur, and a power loss between the rename and the folder sync keeps the old file.
    int newer = 0, older = 0, lost_rename = 0;
    for (int n = 1; n <= operations; ++n) {
        for (Stop stop : {Stop::Clean, Stop::Torn, Stop::PowerLoss}) {
            SCOPED_TRACE("operation " + std::to_string(n) +
                         (stop == Stop::Clean  ? " clean"
                          : stop == Stop::Torn ? " torn"
                                               : " power loss"));
            CrashFileSystem files(start);
            if (!links)
                files.refuse_links();
            auto game = run_save(files);
            files.arm(n, stop == Stop::Torn);
            game->save_game();
            game.reset();
            const std::map<std::string, std::string> left =
                stop == Stop::PowerLoss ? files.power_loss_view() : files.process_view();

            // The new generation counts as written once a complete `.tmp` or the renamed file holds it.
            bool new_exists = false;
            for (const char *suffix : {"", ".tmp"}) {
                auto it = left.find(CRASH_SAVE + suffix);
                new_exists = new_exists || (it != left.end() && payload_of(it->second) == written_payload);
            }

            // The backup is always a whole earlier save: the one it held, or the save file it replaced.
            if (auto bak = left.find(CRASH_SAVE + ".bak"); bak != left.end())
                EXPECT_TRUE(bak->second == start.at(CRASH_SAVE + ".bak") ||
                            bak->second == start.at(CRASH_SAVE));

            CrashFileSystem after(left);
            auto fresh = world.game(after);
            Dict r = fresh->load_game(false);
            ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
            EXPECT_FALSE(r.contains("recovered"));
            const std::string loaded = json::print_sorted(fresh->state()).text;
            newer += new_exists ? 1 : 0;
            older += new_exists ? 0 : 1;
            if (stop == Stop::PowerLoss && !new_exists && files.process_view().count(CRASH_SAVE) &&
                payload_of(files.process_view().at(CRASH_SAVE)) == written_payload)
                ++lost_rename;
            if (new_exists) {
                EXPECT_EQ(fresh->saver().generation(), previous + 1);
                EXPECT_EQ(json::num(fresh->state(), "gold"), 777.0);
                EXPECT_EQ(loaded, written_payload);
            } else {
                EXPECT_EQ(fresh->saver().generation(), previous);
                EXPECT_EQ(json::num(fresh->state(), "gold"), 40.0);
                EXPECT_EQ(loaded, previous_payload);
            }
        }
    }
    EXPECT_GT(newer, 0);
    EXPECT_GT(older, 0);
    EXPECT_GT(lost_rename, 0);
}

} // namespace

// The backup is kept as a second name of the old file where the disk takes one, and copied where not.
TEST(CrashSafety, EveryStopOfTheNextSaveLoadsTheNewOrThePreviousSave) {
    for (const bool links : {true, false}) {
        SCOPED_TRACE(links ? "linked backup" : "copied backup");
        sweep_the_next_save(links);
    }
}

// A complete `.tmp` newer than the save file is restored by the start-up load, whose offline step saves
// at once. Whatever operation of that load and save the process dies at, the next load finds the
// restored state or the one being saved, never the older save file.
TEST(CrashSafety, EveryStopAfterATmpRestoreKeepsTheRestoredState) {
    log_line::TestSink sink;
    World world;
    std::map<std::string, std::string> start;
    for (const char *suffix : {"", ".tmp", ".bak"})
        start[CRASH_SAVE + suffix] = save_builder::fixture("tmp_restore/" + CRASH_SAVE + suffix);

    int operations = 0;
    {
        CrashFileSystem dry(start);
        dry.arm(1'000'000, false);
        auto game = world.game(dry);
        Dict r = game->load_game(true);
        ASSERT_EQ(json::text(r, "message"), "Backup save restored.");
        ASSERT_EQ(game->saver().generation(), 4) << "the offline step saved";
        operations = dry.operations();
    }
    ASSERT_GT(operations, 5);

    int restored = 0, saved = 0;
    for (int n = 1; n <= operations; ++n) {
        for (Stop stop : {Stop::Clean, Stop::Torn, Stop::PowerLoss}) {
            SCOPED_TRACE("operation " + std::to_string(n) +
                         (stop == Stop::Clean  ? " clean"
                          : stop == Stop::Torn ? " torn"
                                               : " power loss"));
            CrashFileSystem files(start);
            files.arm(n, stop == Stop::Torn);
            world.game(files)->load_game(true);
            CrashFileSystem after(stop == Stop::PowerLoss ? files.power_loss_view() : files.process_view());
            auto fresh = world.game(after);
            Dict r = fresh->load_game(false);
            ASSERT_TRUE(json::flag(r, "ok")) << json::text(r, "message");
            EXPECT_GE(fresh->saver().generation(), 3);
            EXPECT_EQ(json::num(fresh->state(), "gold"), 555.0);
            restored += fresh->saver().generation() == 3 ? 1 : 0;
            saved += fresh->saver().generation() == 4 ? 1 : 0;
        }
    }
    EXPECT_GT(restored, 0);
    EXPECT_GT(saved, 0);
}
