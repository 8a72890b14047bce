// The trial sandbox: a fight on a private copy of the world's saved state that ends exactly once,
// pays nothing and can never read or write the player's files. The world game beside it plays on as
// if the sandbox were not there.

#include "adventure/sealed_mine_trial.h"

#include "combat/combat_events.h"
#include "combat/combat_state.h"
#include "combat/game_fight.h"
#include "game/content_db.h"
#include "save/game_saver.h"
#include "support/game_fixture.h"
#include "support/game_probe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace test_support;

// Ticks count in thirtieths of a second, so the loops below convert to seconds of fight: 1800
// steps are 60 s, 600 are 20 s and 90 are 3 s.
constexpr double STEP = 1.0 / 30.0;
// The minimal catalogue's stage 1 ends on a leader, stage 10 on a boss of the bosses table.
constexpr int64_t LEADER_STAGE = 1;
constexpr int64_t BOSS_STAGE = 10;

// The test catalogue with the shipped hero balance, so the hero has health and strikes.
fixture::Root &trial_root() {
    // The static reference is set on the first call, so later calls return the same root, and the
    // pack address handed to each fixture stays valid from test to test.
    static fixture::Root &root = fixture::kept_root([](fixture::Root &r) {
        game_content(r);
        // Assigned after game_content so that this balance replaces one already filed under the
        // same key, and before write so that it is part of what gets written.
        r.files["data/balance.json"] = shipped_document("data/balance.json");
        r.write();
    });
    return root;
}

// Every file of a folder and its bytes.
std::map<std::string, std::string> folder_bytes(const std::string &dir) {
    // The full path is the key, so comparing two of these maps catches an added, removed or
    // renamed file as well as changed bytes. Directories are skipped, which means a new empty
    // folder goes unnoticed. A folder that does not exist makes the iterator throw.
    std::map<std::string, std::string> out;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file())
            continue;
        // Binary mode keeps line endings untranslated on platforms that would otherwise change
        // them, so the map holds the bytes as they are on disk.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        out[entry.path().string()] = bytes.str();
    }
    return out;
}

// Sorted printing makes two equal states give equal text whatever order their keys were inserted
// in. It covers state() only: the generator, the uid counter and the fight have to be compared
// separately, as the twin test does.
std::string canonical(const GameState &game) {
    return json::print_sorted(game.state().view()).text;
}

// A world game with a character and its save on disk, and the events of the sandbox made beside it.
struct TrialWorld {
    TrialWorld() : f(nullptr, &trial_root().pack()) {
        world = f.make();
        EXPECT_TRUE(json::flag(world->new_game(), "ok"));
        // High enough for stages 1 and 10 to open in the copy, while 9999 stays locked for the
        // refusal test.
        world->state()["highest_stage"] = 20;
        // Waiting here keeps a write still under way from landing between a test's two folder
        // snapshots and being blamed on the sandbox.
        world->saver().wait_for_save();
    }
    std::unique_ptr<SealedMineTrial> sandbox(int64_t stage = LEADER_STAGE, int64_t identity = 7) {
        auto trial = std::make_unique<SealedMineTrial>(world->services(), world->data());
        // Connected before prepare, so a result sent during the opening would be recorded too. The
        // callback holds this world's address: the world must stay where it is and be declared
        // before the trial, so that it outlives it.
        connections.push_back(trial->combat_event().connect([this](const CombatEvent &e) {
            if (const auto *r = std::get_if<AdventureResultEvent>(&e))
                results.push_back(*r);
        }));
        const Dict opened = trial->prepare(*world, stage, identity);
        EXPECT_TRUE(json::flag(opened, "ok")) << json::text(opened, "message");
        // This has to run before the seeding below, since a fixed seed would hide a generator
        // state carried over from the world.
        EXPECT_NE(trial->rng().state(), world->rng().state())
            << "a generator of its own, never the copied one";
        // A fixed seed makes every run of a test roll the same fight.
        trial->rng().set_state(99);
        return trial;
    }
    // Members are destroyed in reverse order: the connections go first, while the results their
    // callback writes to still exist, and the world goes before the fixture that made it.
    GameFixture f;
    std::unique_ptr<GameState> world;
    std::vector<AdventureResultEvent> results;
    std::vector<ScopedConnection> connections;
};

// Ticks until the run ends or a minute of fight has passed.
void play_out(SealedMineTrial &trial) {
    // Stops at the first recorded ending. Running out of steps is not reported here, so callers
    // must check terminal_result themselves.
    for (int i = 0; i < 1800 && trial.terminal_result().empty(); ++i)
        trial.tick(STEP);
}

// Puts the fight at its terminal encounter with no wave left.
void skip_to_terminal(SealedMineTrial &trial) {
    // Both the waiting and the living foes are removed and the wave counter is set past the last
    // wave, so next_wave has only the terminal encounter left to open.
    trial.fight().spawn_queue().clear();
    trial.combat().enemies.clear();
    trial.combat().wave = 99;
    trial.next_wave();
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_EQ(trial.combat().encounter_phase(), EncounterPhase::Terminal);
}

TEST(TrialSandbox, AWonRunLeavesTheWorldAndItsFilesAsTheyWere) {
    TrialWorld w;
    const std::string before = canonical(*w.world);
    const auto files_before = folder_bytes(w.f.scratch.str());
    // Two empty maps would compare equal, so without this check the final file comparison could
    // pass without proving anything.
    ASSERT_FALSE(files_before.empty()) << "the world's save is on disk";

    auto trial = w.sandbox(LEADER_STAGE, 7);
    EXPECT_EQ(trial->combat().mode, FightMode::Adventure);
    EXPECT_FALSE(json::flag(trial->state(), "auto_progress"));
    EXPECT_TRUE(json::rec(trial->state(), "offline_pending").empty());
    const bool auto_skills = json::flag(trial->state(), "auto_skills", true);
    // Flipping a setting gives the copy a real difference from the world, which the later checks
    // must find in the copy and not in the world.
    EXPECT_TRUE(json::flag(trial->set_auto_skills(!auto_skills), "ok"));
    trial->set_debug_one_hit(true);
    play_out(*trial);

    EXPECT_EQ(trial->terminal_result(), "won");
    EXPECT_EQ(trial->combat().phase(), FightPhase::Won);
    EXPECT_EQ(trial->combat().encounter_phase(), EncounterPhase::Complete);
    ASSERT_EQ(w.results.size(), 1u);
    EXPECT_EQ(to_json(CombatEvent(w.results[0])), (Dict{{"run_id", 7}, {"outcome", "won"}, {"reason", ""}}));
    EXPECT_NE(json::flag(trial->state(), "auto_skills", true), auto_skills) << "the switch moved in the copy";
    // A run pays nothing and records no clear, even in its own copy.
    for (const char *key : {"gold", "xp", "first_clears", "highest_stage", "level"})
        EXPECT_EQ(trial->state().view().at(key), w.world->state().view().at(key)) << key;
    EXPECT_EQ(json::whole(json::rec(trial->state(), "field_cycle"), "kills"), 0)
        << "no kill joins a field cycle";

    EXPECT_EQ(canonical(*w.world), before);
    EXPECT_EQ(folder_bytes(w.f.scratch.str()), files_before);
}

TEST(TrialSandbox, SavesLoadsAndPresenceAreRefusedAndTouchNoFile) {
    TrialWorld w;
    const auto files_before = folder_bytes(w.f.scratch.str());
    // folder_bytes cannot see a save rewritten with identical bytes, so the generation is compared
    // as well.
    const int64_t generation = generation_of(w.f.disk, w.world->save_path());
    auto trial = w.sandbox();
    int events = 0;
    ScopedConnection heard = trial->event().connect([&](const std::string &) { ++events; });

    EXPECT_EQ(trial->save_game(),
              (Dict{{"ok", false}, {"message", "An Adventure trial cannot write a character save."}}));
    EXPECT_EQ(trial->load_game(),
              (Dict{{"ok", false}, {"message", "An Adventure trial cannot read a character save."}}));
    EXPECT_FALSE(trial->record_foreground_presence());
    EXPECT_EQ(events, 0) << "a refusal tells no one";

    trial->state()["gold"] = 5.0;
    // Unlike save_game, the path transaction and the deferred flush report success, so code
    // relying on them carries on; the file checks below show that nothing was written.
    EXPECT_TRUE(trial->commit_path_transaction(trial->path_transaction_snapshot()));
    EXPECT_TRUE(trial->saver().flush_deferred_save());
    // Long enough for every autosave and deferred save to have come due.
    for (int i = 0; i < 30 * 40; ++i)
        trial->tick(STEP);
    EXPECT_FALSE(trial->saver().has_pending_save());
    EXPECT_EQ(folder_bytes(w.f.scratch.str()), files_before);
    EXPECT_EQ(generation_of(w.f.disk, w.world->save_path()), generation);
}

TEST(TrialSandbox, EndingsAreRecordedOnceAndFreezeTheFight) {
    struct Case {
        const char *what;
        int64_t stage;
        std::function<void(SealedMineTrial &)> play;
        std::string result;
        // The one event's reason; no event for an abandoned run.
        std::optional<std::string> reason;
    } cases[] = {
        {"the hero falls", LEADER_STAGE,
         [](SealedMineTrial &t) {
             t.combat().hero_hp = -1e9;
             t.tick(STEP);
             EXPECT_FALSE(t.combat().hero_death_beat) << "no death beat in a run";
             EXPECT_EQ(t.combat().hero_action, HeroAction::Death);
         },
         "failed", ""},
        {"the boss's time runs out", BOSS_STAGE,
         [](SealedMineTrial &t) {
             skip_to_terminal(t);
             // One step adds about 0.033 s, so starting 0.01 s short of the limit lets a single
             // tick cross it by about 0.023 s.
             t.combat().terminal_elapsed = t.stage_boss_time_limit() - 0.01;
             t.tick(STEP);
         },
         "failed", "Boss time limit reached. Upgrade your gear and try again."},
        {"the terminal empties without a kill", LEADER_STAGE,
         [](SealedMineTrial &t) {
             skip_to_terminal(t);
             // Emptying the list by hand leaves no foe and no kill. The tick must read that as a
             // failure and not as a cleared terminal.
             t.combat().enemies.clear();
             t.tick(STEP);
         },
         "failed", "The challenge could not start."},
        {"the terminal is cleared", LEADER_STAGE,
         [](SealedMineTrial &t) {
             skip_to_terminal(t);
             t.set_debug_one_hit(true);
             play_out(t);
         },
         "won", ""},
        {"the owner quits", LEADER_STAGE, [](SealedMineTrial &t) { t.abandon(); }, "abandoned", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TrialWorld w;
        auto trial = w.sandbox(c.stage);
        c.play(*trial);
        EXPECT_EQ(trial->terminal_result(), c.result);
        // An abandoned run has its own result text but shares the Failed phase, so only "won" maps
        // to Won.
        EXPECT_EQ(trial->combat().phase(), c.result == "won" ? FightPhase::Won : FightPhase::Failed);
        // An empty reason still expects one event, carrying empty text; only nullopt expects none.
        // The ASSERT also guards the index below.
        ASSERT_EQ(w.results.size(), c.reason ? 1u : 0u);
        if (c.reason) {
            EXPECT_EQ(w.results[0].outcome, c.result);
            EXPECT_EQ(w.results[0].reason, *c.reason);
            EXPECT_EQ(w.results[0].run_id, 7);
        }

        // A second end, an abandon and further steps change nothing and tell no one.
        const Dict frozen = to_json(trial->combat());
        // Both outcomes are tried on each ended run, so a failed run cannot turn into a win nor a
        // won run into a failure.
        trial->finish_stage(true);
        trial->finish_stage(false, "again");
        trial->abandon();
        for (int i = 0; i < 90; ++i)
            trial->tick(STEP);
        EXPECT_EQ(trial->terminal_result(), c.result);
        EXPECT_EQ(to_json(trial->combat()), frozen);
        EXPECT_EQ(w.results.size(), c.reason ? 1u : 0u);
    }
}

TEST(TrialSandbox, ASuccessWhileAFoeLivesOrWaitsLeavesTheRunOpen) {
    struct Case {
        const char *what;
        std::function<void(SealedMineTrial &)> set;
    } cases[] = {
        {"before the terminal", [](SealedMineTrial &) {}},
        {"a foe alive at the terminal", [](SealedMineTrial &t) { skip_to_terminal(t); }},
        {"a foe queued at the terminal",
         [](SealedMineTrial &t) {
             skip_to_terminal(t);
             // With the living foe gone, the queued one is the only thing left to hold the win
             // back.
             t.combat().enemies.clear();
             t.fight().spawn_queue().push_back(SpawnEntry{.id = "enemy_a"});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TrialWorld w;
        auto trial = w.sandbox();
        c.set(*trial);
        // Called with no tick in between, so the success meets exactly the situation the case set
        // up.
        trial->finish_stage(true);
        EXPECT_EQ(trial->terminal_result(), "");
        EXPECT_EQ(trial->combat().phase(), FightPhase::Fighting);
        EXPECT_TRUE(w.results.empty());
    }
}

TEST(TrialSandbox, OnlyABossOfTheBossesTableTimesOut) {
    TrialWorld w;
    auto trial = w.sandbox(LEADER_STAGE);
    skip_to_terminal(*trial);
    // With no attack the foe survives, and with 1e12 health the hero does too, which leaves the
    // elapsed time as the only thing that could end the run in this tick.
    GameProbe(*trial).stats()->attack = 0.0;
    trial->combat().hero_hp = trial->combat().hero_max_hp = 1e12;
    trial->combat().terminal_elapsed = 10'000.0;
    trial->tick(STEP);
    EXPECT_EQ(trial->terminal_result(), "");
    EXPECT_EQ(trial->combat().phase(), FightPhase::Fighting);
}

TEST(TrialSandbox, AStageTheCopyCannotOpenIsRefusedAndChangesNothing) {
    TrialWorld w;
    const std::string before = canonical(*w.world);
    // Built directly because the sandbox helper expects prepare to succeed.
    SealedMineTrial trial(w.world->services(), w.world->data());
    const Dict opened = trial.prepare(*w.world, 9999, 3);
    EXPECT_FALSE(json::flag(opened, "ok"));
    EXPECT_EQ(json::text(opened, "message"), "This stage is still locked.");
    EXPECT_EQ(trial.combat().phase(), FightPhase::Idle);
    EXPECT_EQ(trial.terminal_result(), "");
    EXPECT_EQ(canonical(*w.world), before);
}

TEST(TrialSandbox, TheRunFightsTheWholeFirstWaveWhateverTheWorldsFieldCycle) {
    TrialWorld w;
    // The world had slain two of the stage's first three foes in its field cycle.
    w.world->state()["field_cycle"] = Dict{{"version", 1}, {"stage", LEADER_STAGE}, {"cycle", 0},
                                           {"kills", 2},   {"seen", List{}},        {"run", 1}};
    const Value cycle = w.world->state().view().at("field_cycle");
    auto trial = w.sandbox(LEADER_STAGE);
    // Resuming the world's cycle with two kills counted would leave one foe; the run queues all
    // three.
    EXPECT_EQ(trial->fight().spawn_queue().size(), 3u);
    EXPECT_EQ(w.world->state().view().at("field_cycle"), cycle);
}

// The world game, a sandbox and a preview at once: each keeps its own generator, counters and fight,
// so the world plays exactly as a twin of it that runs alone.
TEST(TrialSandbox, TheWorldPlaysOnAsIfNoSandboxRan) {
    TrialWorld w;
    GameFixture twin_files(nullptr, &trial_root().pack());
    auto twin = twin_files.make(w.world->data());
    for (GameState *g : {w.world.get(), twin.get()}) {
        g->set_auto_save_enabled(false);
        g->set_save_path("");
    }
    // State, generator and uid counter are all copied before either game begins the stage, so
    // whatever the opening draws from them is the same on both sides.
    twin->state() = w.world->state();
    twin->rng().set_state(w.world->rng().state());
    GameProbe(*twin).uid() = GameProbe(*w.world).uid();
    ASSERT_TRUE(json::flag(w.world->begin_stage(LEADER_STAGE), "ok"));
    ASSERT_TRUE(json::flag(twin->begin_stage(LEADER_STAGE), "ok"));

    auto trial = w.sandbox();
    auto preview = w.world->make_preview();
    trial->set_debug_one_hit(true);
    // The four games take turns within each step, so anything they shared by mistake would be
    // disturbed in the middle of the world's fight and part it from the twin.
    for (int i = 0; i < 600; ++i) {
        w.world->tick(STEP);
        trial->tick(STEP);
        preview->tick(STEP);
        twin->tick(STEP);
    }
    // Shows that the sandbox reached its ending inside these 600 steps, so the comparisons below
    // cover a finished run too.
    EXPECT_EQ(trial->terminal_result(), "won");
    EXPECT_EQ(w.world->rng().state(), twin->rng().state());
    EXPECT_EQ(GameProbe(*w.world).uid(), GameProbe(*twin).uid());
    EXPECT_EQ(to_json(w.world->combat()), to_json(twin->combat()));
    EXPECT_EQ(canonical(*w.world), canonical(*twin));
    EXPECT_NE(trial->rng().state(), w.world->rng().state());
}

TEST(TrialSandbox, ListenersMayGoFirstOrOutliveTheSandbox) {
    TrialWorld w;
    ScopedConnection outliving;
    int heard = 0;
    {
        auto trial = w.sandbox();
        outliving = trial->combat_event().connect([&](const CombatEvent &) { ++heard; });
        {
            // These two disconnect at the end of the inner block, before the fight starts, so what
            // is counted during the run comes from the outliving listener.
            ScopedConnection gone = trial->changed().connect([&] { ++heard; });
            ScopedConnection gone_too = trial->event().connect([&](const std::string &) { ++heard; });
        }
        trial->set_debug_one_hit(true);
        play_out(*trial);
        EXPECT_EQ(trial->terminal_result(), "won");
    }
    EXPECT_GT(heard, 0);
    EXPECT_FALSE(outliving.connected()) << "the sandbox gone, so is its connection";
    // Disconnecting by hand after the source is gone must do no harm.
    outliving.disconnect();
}

} // namespace
