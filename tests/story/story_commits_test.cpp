// The game state's story operations over the shipped content: a reserved scene is on disk before it
// shows and comes back "interrupted" after a restart; a failed save puts the record back and tells
// the player; a faulty saved record is set aside once and repaired; and a player past the story's
// stages loads, clears and saves as anyone else.

#include "combat/game_fight.h"
#include "story/quest_progress.h"

#include "combat/combat_state.h"
#include "game/game_economy.h"
#include "save/game_saver.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

namespace {

using test_support::GameFixture;
using Op = FaultyFileSystem::Op;

const std::string SAVE = GameState::SAVE_FILE_NAME;
const Dict INTRO{{"kind", "intro"}, {"identity_confirmed", true}, {"stage", 1}};

// Reads the game's state in memory; saved_story reads what is on disk. The tests compare the two
// to see whether a change was saved.
std::string scene_disposition(const GameState &game, std::string_view scene) {
    return json::text(json::rec(json::rec(json::rec(game.state(), "story"), "scene_first_seen"), scene),
                      "disposition");
}

// The stage's terminal fight, won on the next step.
void win_stage(GameState &game, int64_t stage) {
    // Puts the fight together directly, so a test can win a chosen stage without playing it. The
    // snapshot hash is taken after recalculate, so that it describes the recalculated build that
    // finish_stage then works with.
    game.fight().idle_combat();
    test_support::put_phase(game.combat(), "fighting");
    game.combat().stage = stage;
    game.combat().mode = mode_from("field");
    game.combat().enter(EncounterPhase::Terminal);
    game.combat().hero_hp = 50.0;
    game.combat().hero_max_hp = 120.0;
    game.recalculate();
    game.economy().set_combat_snapshot_hash(game.economy().build_hash());
    game.finish_stage(true);
}

// Goes through the saver on every call, so it shows the last save that reached the disk and not
// the state in memory.
Dict saved_story(GameState &game) {
    return json::rec(json::rec(game.saver().read_save(SAVE), "state"), "story");
}

TEST(StoryCommits, AReservedSceneIsSavedFirstAndComesBackInterrupted) {
    log_line::TestSink sink;
    GameFixture f;
    auto game = f.make();
    game->new_game();
    // With deferred saves on, an ordinary save could wait, so finding the record on disk below
    // shows that the reservation doesn't.
    game->set_defer_saves(true);
    EXPECT_TRUE(json::rec(json::rec(game->state(), "story"), "scene_first_seen").empty());
    // Taken before the reservation, whose own save is the next one. The scene must therefore carry
    // this number plus one.
    const int64_t generation = game->saver().generation();

    const Dict r = game->reserve_story_scene("scene_intro", INTRO);
    EXPECT_TRUE(json::flag(r, "reserved"));
    EXPECT_EQ(scene_disposition(*game, "scene_intro"), "reserved");
    // Saved at once, deferred saves or not, with the generation it was reserved at.
    const Dict on_disk = json::rec(json::rec(saved_story(*game), "scene_first_seen"), "scene_intro");
    EXPECT_EQ(json::text(on_disk, "disposition"), "reserved");
    EXPECT_EQ(json::whole(on_disk, "first_seen_save_generation"), generation + 1);
    EXPECT_FALSE(json::flag(game->reserve_story_scene("scene_intro", INTRO), "reserved"));

    // The app is killed while the scene plays.
    game.reset();
    // The second game is built over the same fixture and so finds the first one's disk.
    auto again = f.make();
    ASSERT_TRUE(json::flag(again->load_game(false), "ok"));
    EXPECT_EQ(scene_disposition(*again, "scene_intro"), "interrupted");
    // Interrupted counts as seen: the scene can neither be reserved again nor finished afterwards,
    // and what remains is its text in the journal.
    EXPECT_FALSE(json::flag(again->reserve_story_scene("scene_intro", INTRO), "reserved"));
    EXPECT_FALSE(json::flag(again->finish_story_scene("scene_intro", "completed"), "changed"));
    EXPECT_EQ(json::text(again->replay_story_scene("scene_intro"), "mode"), "journal_text_only");
}

TEST(StoryCommits, AFailedSaveRestoresTheRecordAndTheRoadContinues) {
    log_line::TestSink sink;
    GameFixture f;
    auto game = f.make();
    game->new_game();
    // The save has to run within the call, so that its failure is known when the answer is made.
    game->set_async_transaction_saves(false);
    const std::string story_before = json::print_sorted(json::rec(game->state(), "story")).text;
    const std::string on_disk = *f.disk.read_text(SAVE);

    // Failing the rename lets the temporary file be written but not take the save's place. The old
    // save must stay byte for byte, and the temporary file must be gone.
    f.faulty.fail_on(Op::Rename, SAVE);
    // Clears what the fixture recorded so far, so the count of changes below covers this
    // reservation alone.
    f.rec = {};
    const Dict r = game->reserve_story_scene("scene_intro", INTRO);
    EXPECT_FALSE(json::flag(r, "ok", true));
    EXPECT_FALSE(json::flag(r, "reserved", true));
    EXPECT_EQ(json::text(r, "message"), "This passage could not be saved. The road continues.");
    // Had the reservation stayed in memory, the scene would count as seen although it was not
    // shown, so the record must go back to what it was.
    EXPECT_EQ(json::print_sorted(json::rec(game->state(), "story")).text, story_before);
    EXPECT_EQ(*f.disk.read_text(SAVE), on_disk);
    EXPECT_FALSE(f.disk.exists(SAVE + ".tmp"));
    EXPECT_EQ(f.rec.changed, 0);

    // The fight and its clear carry on once the disk is back.
    f.faulty.clear();
    win_stage(*game, 1);
    EXPECT_EQ(json::whole(game->state(), "highest_stage"), 1);
    EXPECT_EQ(json::print(json::list(saved_story(*game), "completed_quest_ids")).text, R"(["r01_01"])");
    // A finish whose save fails leaves the scene reserved.
    Dict planted = game->state();
    // Written straight into the state, because with a best stage of 1 the crypt's scene at stage 5
    // couldn't be reserved the regular way.
    json::rec_mut(json::rec_mut(planted, "story"), "scene_first_seen")["scene_crypt_pre"] =
        Dict{{"first_seen", true},
             {"disposition", "reserved"},
             {"content_revision", QuestProgress::REVISION},
             {"first_seen_save_generation", 1}};
    game->state() = planted;
    f.faulty.fail_on(Op::Rename, SAVE);
    EXPECT_FALSE(json::flag(game->finish_story_scene("scene_crypt_pre", "skipped"), "ok", true));
    // The failed finish is undone in memory too, so the state still agrees with a scene that has
    // not ended.
    EXPECT_EQ(scene_disposition(*game, "scene_crypt_pre"), "reserved");
}

TEST(StoryCommits, AFaultySavedRecordIsSetAsideOnceAndRepaired) {
    log_line::TestSink sink;
    GameFixture f;
    auto game = f.make();
    game->new_game();
    Dict state = game->state();
    const Dict foreign{
        {"schema_version", 1}, {"content_revision", "story_20250101_01"}, {"seen", List{"intro"}}};
    state["story"] = foreign;
    // The faulty record has to be planted in the file, since it is the load that repairs it.
    ASSERT_TRUE(f.disk.write_text(SAVE, test_support::envelope(state, 5)));
    game.reset();

    // The first pass loads the foreign record and saves the repaired one; the second loads that
    // result. The quarantine must still hold the foreign record, not be replaced or emptied.
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        auto again = f.make();
        ASSERT_TRUE(json::flag(again->load_game(false), "ok"));
        for (const QuestProgress::Scene &s : QuestProgress::SCENES)
            EXPECT_EQ(scene_disposition(*again, s.id), "interrupted") << s.id;
        // Later loads find a sound record: the one copy stays as it was set aside.
        const Dict &quarantine = json::rec(again->state(), "story_quarantine");
        EXPECT_EQ(json::print_sorted(json::rec(quarantine, "namespace")).text,
                  json::print_sorted(foreign).text);
        EXPECT_EQ(json::text(quarantine, "reason"), "unsupported_optional_story");
        ASSERT_TRUE(json::flag(again->save_game(), "ok"));
    }
}

TEST(StoryCommits, AnOlderSaveWithoutAStorySkipsTheScenesBehindIt) {
    log_line::TestSink sink;
    GameFixture f;
    auto game = f.make();
    game->new_game();
    Dict state = game->state();
    // The key is removed, not set to an empty record: its absence is what marks the save as older
    // than the story.
    state.erase("story");
    List clears;
    for (int64_t n = 1; n <= 12; ++n)
        clears.emplace_back(n);
    state["first_clears"] = clears;
    state["highest_stage"] = 12;
    ASSERT_TRUE(f.disk.write_text(SAVE, test_support::envelope(state, 3)));
    game.reset();

    auto again = f.make();
    ASSERT_TRUE(json::flag(again->load_game(false), "ok"));
    for (const char *id : {"scene_intro", "scene_crypt_pre", "scene_marshal_pre"})
        EXPECT_EQ(scene_disposition(*again, id), "migration_suppressed") << id;
    // Exactly three entries: with 12 stages cleared, the later scenes stay open and can still
    // play.
    EXPECT_EQ(json::rec(json::rec(again->state(), "story"), "scene_first_seen").size(), 3u);
    // A missing record is not a faulty one, so nothing is set aside.
    EXPECT_FALSE(again->state().contains("story_quarantine"));
}

TEST(StoryCommits, APlayerPastTheStoryLoadsClearsAndSaves) {
    log_line::TestSink sink;
    GameFixture f;
    auto game = f.make();
    game->new_game();
    Dict state = game->state();
    List clears;
    for (int64_t n = 1; n <= 30; ++n)
        clears.emplace_back(n);
    state["first_clears"] = clears;
    state["highest_stage"] = 30;
    state["selected_stage"] = 30;
    // Taken before the load and compared at the end, to show that the refusals in between left the
    // record alone.
    const std::string story = json::print_sorted(json::rec(state, "story")).text;
    ASSERT_TRUE(f.disk.write_text(SAVE, test_support::envelope(state, 8)));
    game.reset();

    auto again = f.make();
    ASSERT_TRUE(json::flag(again->load_game(false), "ok"));
    again->set_async_transaction_saves(false);
    // Thirty clears lie beyond what the story accepts, so it refuses the facts, yet the load above
    // succeeded.
    EXPECT_EQ(json::text(again->reconcile_story(), "error"), "invalid_durable_stage_facts");
    // The refusal must not reach the fight: both wins raise the best stage, in memory and on disk.
    win_stage(*again, 31);
    win_stage(*again, 32);
    EXPECT_EQ(json::whole(again->state(), "highest_stage"), 32);
    EXPECT_EQ(json::whole(json::rec(again->saver().read_save(SAVE), "state"), "highest_stage"), 32);
    EXPECT_EQ(json::print_sorted(json::rec(again->state(), "story")).text, story);
    EXPECT_FALSE(json::flag(again->reserve_story_scene("scene_bell_pre", Dict{}), "reserved"));
    // The load, the explicit reconcile, two wins and a reservation all meet the same facts, but
    // one line in the log is enough.
    int logged = 0;
    for (const std::string &line : sink.lines())
        logged += line.starts_with("MORVANE_STORY ") ? 1 : 0;
    EXPECT_EQ(logged, 1);
}

} // namespace
