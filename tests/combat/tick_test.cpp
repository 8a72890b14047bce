/*
 * Steps a whole game with GameState::tick and checks what a step may change: the play, quest, save
 * and gift clocks, the fight's own clock, the restart countdown, the walks between waves and the
 * end of a terminal. Tests that need a stage begin it first and then edit phase, mode, timers or
 * saved state, so that the edits are what the next tick reads. Differences between two snapshots
 * show the movement, the fixture's recorder shows the events, and TracingGame's finishes list
 * shows how a stage ended.
 */
#include "combat/catalogue_skill_runtime.h"
#include "combat/game_fight.h"
#include "support/combat_content.h"
#include "support/game_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace test_support;

namespace {

// The binary value of a thirtieth is rounded, so sums of it drift by tiny amounts and are compared
// with a tolerance instead of exactly.
constexpr double STEP = 1.0 / 30.0;

// A snapshot taken before and after a tick; only the difference between two of them matters. Forge
// and restart count down and are subtracted the other way round, the rest count up.
struct Clocks {
    double session = 0, quest = 0, save = 0, forge = 0, elapsed = 0, restart = 0, gifts = 0;
};

// Also called on the emptied state of the "no character" row, so the lookups here have to work
// when a key or a whole record is absent.
Clocks read(GameState &g) {
    Clocks c;
    c.session = json::num(g.state(), "session_seconds");
    c.quest = GameProbe(g).quest_play();
    c.save = GameProbe(g).save_timer();
    c.forge = json::num(g.state(), "forge_timer");
    c.elapsed = g.combat().elapsed;
    c.restart = g.combat().restart_timer;
    c.gifts = json::num(json::rec(g.state(), "playtime_gifts"), "seconds");
    return c;
}

// The whole seconds already reported to the quest board. The fraction not yet reported is held
// apart, in GameProbe's quest_play().
double play_seconds(GameState &g) {
    return json::num(json::rec(json::rec(g.state(), "quest_board"), "counters"), "play_seconds");
}

// Rounds to a count of steps first, because the quotient can land just under a whole number and
// truncation would then lose a step: 1.7 seconds is 51 ticks, 0.2 seconds is 6.
void run(GameState &g, double seconds) {
    for (int i = 0, n = int(std::lround(seconds / STEP)); i < n; ++i)
        g.tick(STEP);
}

} // namespace

// Play time runs in more phases than the fight does: idle, paused, won, failed and arena all move
// the session, quest, gift, forge and save clocks while the fight's clock stands still. Only a
// game without a character and a pending reward stop everything.
TEST(TickPhases, WhichClocksMoveInEachPhase) {
    struct Row {
        const char *name;
        std::function<void(GameState &)> setup;
        bool clocks;  // play time, quest seconds, gifts, forge, autosave
        bool fight;   // the fight's own clock
        bool restart; // the restart countdown
    };
    const std::vector<Row> rows = {
        {"no character", [](GameState &g) { g.state() = Dict{}; }, false, false, false},
        {"reward pending", [](GameState &g) { put_phase(g.combat(), "reward_pending"); }, false, false,
         false},
        {"idle", [](GameState &g) { put_phase(g.combat(), "idle"); }, true, false, false},
        {"won",
         [](GameState &g) {
             put_phase(g.combat(), "won");
             // Well above the 0.1 step, so the countdown ends at 1.9 and the row sees it move
             // without a restart that would reset it.
             g.combat().restart_timer = 2.0;
         },
         true, false, true},
        {"failed",
         [](GameState &g) {
             put_phase(g.combat(), "failed");
             g.combat().restart_timer = 2.0;
         },
         true, false, true},
        {"paused", [](GameState &g) { g.pause(); }, true, false, false},
        {"arena", [](GameState &g) { g.combat().mode = FightMode::Arena; }, true, false, false},
        {"fighting", [](GameState &) {}, true, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CombatGame cg;
        GameState &g = cg.g();
        g.begin_stage(1);
        // Enough time that the forge cannot finish within the step; a timer that started at zero
        // would have nothing to count down and could not show whether it moves.
        g.state()["forge_timer"] = 5.0;
        row.setup(g);
        const Clocks before = read(g);
        g.tick(0.1);
        const Clocks after = read(g);
        const double clock = row.clocks ? 0.1 : 0.0;
        EXPECT_NEAR(after.session - before.session, clock, 1e-12);
        EXPECT_NEAR(after.quest - before.quest, clock, 1e-12);
        EXPECT_NEAR(after.save - before.save, clock, 1e-12);
        EXPECT_NEAR(before.forge - after.forge, row.name == std::string("no character") ? 0.0 : clock, 1e-12);
        // Without a character there is no gift record to compare.
        if (!g.state().empty()) {
            EXPECT_NEAR(after.gifts - before.gifts, clock, 1e-12);
        }
        EXPECT_NEAR(after.elapsed - before.elapsed, row.fight ? 0.1 : 0.0, 1e-12);
        EXPECT_NEAR(before.restart - after.restart, row.restart ? 0.1 : 0.0, 1e-12);
    }
}

// A step is cut to at most 0.25 seconds, and a negative or non-finite one counts as no time at
// all. Infinity therefore moves the clocks by 0, not by the 0.25 that a plain upper limit would
// give.
TEST(TickClamp, LongNegativeAndNonFiniteSteps) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<double, double>> rows = {{1.0, 0.25}, {0.25, 0.25}, {0.1, 0.1}, {-1.0, 0.0},
                                                         {nan, 0.0},  {inf, 0.0},   {-inf, 0.0}};
    for (const auto &[delta, moved] : rows) {
        SCOPED_TRACE(delta);
        CombatGame cg;
        GameState &g = cg.g();
        g.begin_stage(1);
        const Clocks before = read(g);
        g.tick(delta);
        const Clocks after = read(g);
        EXPECT_DOUBLE_EQ(after.session - before.session, moved);
        EXPECT_DOUBLE_EQ(after.elapsed - before.elapsed, moved);
        EXPECT_DOUBLE_EQ(after.save - before.save, moved);
        // A NaN or infinity that once entered a running sum would stay in it through every later
        // step, so this clock is checked for being finite as well.
        EXPECT_TRUE(std::isfinite(g.combat().field_elapsed));
    }
}

// Quest time collects in a fraction and goes to the board one whole second at a time. Quarters add
// up exactly in binary, so the fourth tick reports 1 and the eighth reports 2.
TEST(TickClocks, QuestSecondsAreReportedWholeAndTheFractionKept) {
    CombatGame cg;
    GameState &g = cg.g();
    put_phase(g.combat(), "idle");
    std::vector<double> reported;
    for (int i = 0; i < 8; ++i) {
        g.tick(0.25);
        reported.push_back(play_seconds(g));
    }
    EXPECT_EQ(reported, (std::vector<double>{0, 0, 0, 1, 1, 1, 1, 2}));

    CombatGame other;
    GameState &h = other.g();
    put_phase(h.combat(), "idle");
    h.tick(0.25);
    h.tick(0.25);
    h.tick(0.25);
    // Brings the sum to 0.9, still short of a whole second. The next 0.25 makes 1.15: one second
    // is reported and 0.15 has to stay behind, because dropping it would lose play time at each
    // report.
    h.tick(0.15);
    EXPECT_EQ(play_seconds(h), 0.0);
    h.tick(0.25);
    EXPECT_EQ(play_seconds(h), 1.0);
    EXPECT_NEAR(GameProbe(h).quest_play(), 0.15, 1e-9);
}

// A record stamped with another day than the server's is replaced within the tick that finds it.
// That tick's own 0.2 seconds already count for the new day, so the sum starts at 0.2 and not at
// 0, and the old claims are gone.
TEST(TickClocks, PlaytimeGiftsStartADayAfresh) {
    CombatGame cg;
    GameState &g = cg.g();
    put_phase(g.combat(), "idle");
    g.state()["playtime_gifts"] = Dict{{"version", 1}, {"day", 3}, {"seconds", 500.0}, {"claimed", List{30}}};
    g.tick(0.2);
    const Dict &gifts = json::rec(g.state(), "playtime_gifts");
    EXPECT_EQ(json::whole(gifts, "day"), cg.f->server.today());
    EXPECT_DOUBLE_EQ(json::num(gifts, "seconds"), 0.2);
    EXPECT_TRUE(json::list(gifts, "claimed").empty());
    g.tick(0.2);
    // Looked up again instead of read through the reference above, since a tick may replace the
    // record it refers to.
    EXPECT_DOUBLE_EQ(json::num(json::rec(g.state(), "playtime_gifts"), "seconds"), 0.4);
}

// A win goes one stage up with auto progress and to the selected stage without it, but not past
// the last stage. A loss or a finished trial repeats the stage just played.
TEST(TickRestart, NextStageByOutcome) {
    struct Row {
        const char *name;
        int64_t stage;
        const char *phase;
        bool auto_progress;
        bool trial_done;
        int64_t expected;
    };
    const std::vector<Row> rows = {
        {"win, auto progress", 3, "won", true, false, 4},
        {"win, auto progress off", 3, "won", false, false, 2},
        {"win at the last stage", 20, "won", true, false, 20},
        {"loss", 3, "failed", true, false, 3},
        {"finished trial", 3, "won", true, true, 3},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CombatGame cg;
        GameState &g = cg.g();
        g.state()["highest_stage"] = 20;
        g.begin_stage(row.stage);
        // Differs from the stage of every row, so an outcome of 2 can only come from the
        // selection. It is set after begin_stage so that the restart reads this value.
        g.state()["selected_stage"] = 2;
        g.state()["auto_progress"] = row.auto_progress;
        put_phase(g.combat(), row.phase);
        // The first quarter second leaves 0.05 on the countdown and must change nothing; the
        // second one uses it up and restarts.
        g.combat().restart_timer = 0.3;
        if (row.trial_done)
            g.combat().trial_done = true;
        // Clears what begin_stage recorded, so that a stage_boundary found below belongs to the
        // restart.
        cg.f->rec = Recorded{};
        g.tick(0.25);
        EXPECT_EQ(text_of(g.combat().phase()), row.phase);
        EXPECT_TRUE(cg.events("stage_boundary").empty());
        g.tick(0.25);
        EXPECT_EQ(text_of(g.combat().phase()), "fighting");
        EXPECT_EQ(g.combat().stage, row.expected);
        // The new stage must drop the mark, or its own end would be taken for that of a finished
        // trial.
        EXPECT_FALSE(g.combat().trial_done);
        EXPECT_EQ(cg.events("stage_boundary").size(), 1u);
    }
}

// With the countdown at zero the restart is tried in each step, but the message may appear once,
// not thirty times a second.
TEST(TickRestart, ARefusedRestartIsRetriedEveryStepAndReportedOnce) {
    CombatGame cg;
    GameState &g = cg.g();
    g.begin_stage(1);
    put_phase(g.combat(), "won");
    g.combat().restart_timer = 0.0;
    // With auto progress off a win leads to the selected stage. Stage 5 opens at a highest_stage
    // of 4, which this game has not reached yet.
    g.state()["selected_stage"] = 5;
    g.state()["auto_progress"] = false;
    cg.f->rec = Recorded{};
    for (int i = 0; i < 30; ++i)
        g.tick(STEP);
    EXPECT_EQ(text_of(g.combat().phase()), "won");
    // Compares the whole list, so a repeated message and a message of another kind both fail here.
    EXPECT_EQ(cg.f->rec.events, std::vector<std::string>{"This stage is still locked."});
    // Once the stage opens, the next step starts it.
    g.state()["highest_stage"] = 4;
    g.tick(STEP);
    EXPECT_EQ(text_of(g.combat().phase()), "fighting");
    EXPECT_EQ(g.combat().stage, 5);
}

// Clears a three-wave stage and notes the length of each walk on the way: two of 70 between the
// waves, then a longer one of 120 to the chest.
TEST(TickWaves, WalksBetweenWavesThenPlacesTheChest) {
    CombatGame cg;
    GameState &g = cg.g();
    g.begin_stage(1);
    std::vector<double> walks;
    std::string last_phase;
    // The limit of 2000 steps, about 67 seconds of play, ends the loop if the stage gets stuck,
    // and the checks below then fail.
    for (int i = 0; i < 2000 && text_of(g.combat().encounter_phase()) != "chest"; ++i) {
        // Waits for the queue to empty, so that every enemy of the wave has entered before they
        // are all killed.
        if (text_of(g.combat().encounter_phase()) == "wave" && g.fight().spawn_queue().empty())
            cg.kill_all();
        g.tick(STEP);
        const std::string phase(text_of(g.combat().encounter_phase()));
        // Counts the change into travel and not each step spent walking, which would list the same
        // walk many times.
        if (phase == "travel" && last_phase != "travel")
            walks.push_back(g.combat().travel_target - g.combat().travel_start);
        last_phase = phase;
    }
    EXPECT_EQ(walks, (std::vector<double>{70.0, 70.0, 120.0}));
    auto clears = cg.events("wave_clear");
    ASSERT_EQ(clears.size(), 3u);
    for (int w = 0; w < 3; ++w)
        EXPECT_EQ(clears[size_t(w)], (Dict{{"stage", 1}, {"wave", w + 1}, {"mode", "field"}}));
    ASSERT_EQ(g.combat().enemies.size(), 1u);
    EXPECT_TRUE(g.combat().enemies[0].is_field_chest());
}

// Breaking the chest starts a pause before the field begins again at wave 1. With the first step
// counted, 46 steps (1.53 seconds) must not restart it and 52 steps (1.73 seconds) must have done
// so.
TEST(TickWaves, TheFieldRestartsAfterTheChestBeat) {
    CombatGame cg;
    GameState &g = cg.g();
    g.begin_stage(1);
    for (int i = 0; i < 2000 && text_of(g.combat().encounter_phase()) != "chest"; ++i) {
        cg.kill_all();
        g.tick(STEP);
    }
    ASSERT_EQ(text_of(g.combat().encounter_phase()), "chest");
    // Read before the chest breaks, because the restart raises the run number by one.
    const int64_t first_run = json::whole(json::rec(g.state(), "field_cycle"), "run");
    cg.f->rec = Recorded{};
    cg.kill_all();
    g.tick(STEP);
    // The beat starts counting in the step that broke the chest.
    EXPECT_NEAR(g.combat().field_clear_beat, GameState::FIELD_CLEAR_BEAT - STEP, 1e-9);
    EXPECT_TRUE(cg.events("death").empty());
    run(g, 1.5);
    EXPECT_TRUE(cg.events("stage_boundary").empty());
    run(g, 0.2);
    EXPECT_EQ(cg.events("stage_boundary").size(), 1u);
    EXPECT_EQ(g.combat().wave, 1);
    EXPECT_EQ(json::whole(json::rec(g.state(), "field_cycle"), "run"), first_run + 1);
}

// When the stage may not be started again at the end of the pause, the hero walks on from where he
// stands, so the game does not hang on a cleared field.
TEST(TickWaves, ARefusedFieldRestartWalksOn) {
    CombatGame cg;
    GameState &g = cg.g();
    // The least that opens stage 5. It drops to 0 once the chest is broken, so the start succeeds
    // and only the restart is refused.
    g.state()["highest_stage"] = 4;
    g.begin_stage(5);
    for (int i = 0; i < 2000 && text_of(g.combat().encounter_phase()) != "chest"; ++i) {
        cg.kill_all();
        g.tick(STEP);
    }
    cg.kill_all();
    g.tick(STEP);
    g.state()["highest_stage"] = 0;
    const double x = g.combat().hero_position.x;
    run(g, 1.7);
    EXPECT_EQ(text_of(g.combat().encounter_phase()), "travel");
    EXPECT_DOUBLE_EQ(g.combat().travel_target - g.combat().travel_start, GameState::FIELD_CLEAR_WALK);
    EXPECT_DOUBLE_EQ(g.combat().travel_start, x);
}

TEST(TickTerminal, AnEmptyTerminalWithoutAKillFails) {
    CombatGame cg;
    TracingGame &g = cg.g();
    g.begin_stage(1);
    g.combat().mode = FightMode::Trial;
    g.fight().spawn_queue().clear();
    g.combat().enemies.clear();
    g.fight().start_terminal(json::rec(*g.fight().combat_stage(), "terminal"));
    // Takes the guardian away without a kill. An empty field alone must not pass for a victory, so
    // the stage ends as a failure with its own cause.
    g.combat().enemies.clear();
    g.tick(STEP);
    ASSERT_EQ(g.finishes.size(), 1u);
    EXPECT_FALSE(g.finishes[0].success);
    EXPECT_EQ(g.finishes[0].reason, "The challenge could not start.");
    EXPECT_EQ(g.finishes[0].cause, "no_terminal_kill");
}

// Uses the same set-up as the test above, but the guardian dies through a kill. The kill count,
// not the empty field, tells the two outcomes apart.
TEST(TickTerminal, SlayingTheGuardianWinsTheStage) {
    CombatGame cg;
    TracingGame &g = cg.g();
    g.begin_stage(1);
    g.combat().mode = FightMode::Trial;
    g.fight().spawn_queue().clear();
    g.combat().enemies.clear();
    g.fight().start_terminal(json::rec(*g.fight().combat_stage(), "terminal"));
    // Past the moment a slain guardian is held up to be seen.
    g.combat().terminal_elapsed = GameState::BOSS_MIN_SHOWN;
    cg.kill_all();
    g.tick(STEP);
    ASSERT_EQ(g.finishes.size(), 1u);
    EXPECT_TRUE(g.finishes[0].success);
    EXPECT_EQ(g.combat().terminal_kills, 1);
}

// A limit holds for the boss of stage 10 in the field or as a challenge, and for a leader in a
// trial. A leader in the field or in adventure may take as long as it likes.
TEST(TickTerminal, TimeLimitByTerminalAndMode) {
    struct Row {
        const char *name;
        int stage;
        const char *mode;
        bool limited;
        double guardian = 0.0; // the field rules' guardian limit, when the row sets one
    };
    const std::vector<Row> rows = {
        {"boss stage in the field", 10, "field", true},
        {"boss challenge", 10, "boss", true},
        {"leader in a trial", 1, "trial", true},
        {"leader in the field", 1, "field", false},
        {"leader in adventure", 1, "adventure", false},
        // Long enough for the game's thirtieths to add up a little short of the limit.
        {"a minute-long guardian", 10, "field", true, 60.0},
    };
    // Quarters add up exactly; thirtieths are the game's own step.
    for (const double step : {0.25, STEP}) {
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string(row.name) + (step == STEP ? ", game steps" : ", quarter steps"));
            // The limit is part of the content, so it is written into the fixture before the game
            // loads it; changing it afterwards would come too late.
            CombatGame cg([&](fixture::Root &root) {
                if (row.guardian > 0.0)
                    root.doc("data/combat/field_cycle.json")["guardian_time_limit_seconds"] = row.guardian;
            });
            TracingGame &g = cg.g();
            g.state()["highest_stage"] = 20;
            g.begin_stage(row.stage);
            g.combat().mode = mode_from(row.mode);
            // Skips the waves and starts the terminal directly, so that its clock starts at zero
            // and no other enemy is present.
            g.fight().spawn_queue().clear();
            g.combat().enemies.clear();
            g.fight().start_terminal(json::rec(*g.fight().combat_stage(), "terminal"));
            // A guardian that neither falls nor strikes: only the clock can end the fight.
            for (Enemy &e : cg.enemies()) {
                e.hp = e.max_hp = 1e15;
                e.attack = 0.0;
            }
            const double limit = g.stage_boss_time_limit();
            if (row.guardian > 0.0) {
                ASSERT_EQ(limit, row.guardian);
            }
            // The steps that add up to the limit: the fight ends on the last of them, not one later.
            const long steps = std::lround(limit / step);
            // Runs all steps but the last. For 60 seconds that is 239 quarters or 1799 thirtieths,
            // and the fight must still be open. The next step must end it even if the sum of the
            // thirtieths lies a hair below 60.
            for (long i = 1; i < steps; ++i)
                g.tick(step);
            EXPECT_TRUE(g.finishes.empty());
            g.tick(step);
            if (row.limited) {
                ASSERT_EQ(g.finishes.size(), 1u);
                EXPECT_FALSE(g.finishes[0].success);
                EXPECT_EQ(g.finishes[0].reason, "Boss time limit reached. Upgrade your gear and try again.");
                EXPECT_EQ(g.finishes[0].cause, "boss_timeout");
            } else {
                // One second past the limit still must not finish a fight without a limit.
                run(g, 1.0);
                EXPECT_TRUE(g.finishes.empty());
            }
        }
    }
}

TEST(TickTerminal, TheArenaHasNoTimeLimitAndNoFight) {
    CombatGame cg;
    TracingGame &g = cg.g();
    g.state()["highest_stage"] = 20;
    g.begin_stage(10);
    // Started before the mode changes, so a boss that would have a time limit in the field is
    // present when the arena takes over.
    g.fight().start_terminal(json::rec(*g.fight().combat_stage(), "terminal"));
    g.combat().mode = FightMode::Arena;
    // A full copy, compared as a whole after 1800 ticks: in the arena the tick may not touch a
    // single compared part of the combat state.
    const CombatState before = g.combat();
    run(g, 60.0);
    EXPECT_TRUE(g.finishes.empty());
    EXPECT_EQ(g.combat(), before);
}

// The signature begins with level and highest stage, as the change from "1:0:0" to "7:3:0" shows.
// It is refreshed about once a second: the edits made at 1.1 seconds are still unseen at 1.6 and
// picked up by 2.1.
TEST(TickClocks, OffersArePolledOnceASecondWhenTheSignatureMoves) {
    CombatGame cg;
    GameState &g = cg.g();
    put_phase(g.combat(), "idle");
    EXPECT_EQ(GameProbe(g).offers_sig(), "");
    run(g, 0.9);
    EXPECT_EQ(GameProbe(g).offers_sig(), "");
    run(g, 0.2);
    EXPECT_EQ(GameProbe(g).offers_sig(), "1:0:0");
    g.state()["level"] = 7;
    g.state()["highest_stage"] = 3;
    run(g, 0.5);
    EXPECT_EQ(GameProbe(g).offers_sig(), "1:0:0");
    run(g, 0.5);
    EXPECT_EQ(GameProbe(g).offers_sig(), "7:3:0");
}

// The memory of a reported refusal has to end when a stage starts, or a later refusal would be
// silent. Each round starts stage 1, which succeeds, and then fails on locked stage 5.
TEST(TickRestart, ARefusalIsReportedAgainAfterAStageHasStarted) {
    CombatGame cg;
    GameState &g = cg.g();
    g.state()["auto_progress"] = false;
    g.state()["selected_stage"] = 5;
    for (int round = 0; round < 2; ++round) {
        g.begin_stage(1);
        put_phase(g.combat(), "failed");
        // A loss repeats the current stage, so the restart has to aim at the locked one.
        g.combat().stage = 5;
        g.combat().restart_timer = 0.0;
        cg.f->rec = Recorded{};
        for (int i = 0; i < 10; ++i)
            g.tick(STEP);
        EXPECT_EQ(cg.f->rec.events, std::vector<std::string>{"This stage is still locked."}) << round;
    }
}

// A little over a second passes, so that a whole second is reported and the tick has to create the
// board itself. The board needs all its parts, since other readers expect the shape of a saved
// one.
TEST(TickClocks, TheQuestBoardMadeByTheTickHasEveryPartOfASavedBoard) {
    CombatGame cg;
    GameState &g = cg.g();
    put_phase(g.combat(), "idle");
    run(g, 1.1);
    const Dict &board = json::rec(g.state(), "quest_board");
    EXPECT_EQ(json::whole(board, "version"), 1);
    for (const char *part : {"counters", "repeat", "achievement", "daily_base"})
        EXPECT_TRUE(board.contains(part) && board.at(part).is_object()) << part;
    EXPECT_TRUE(board.contains("daily_claimed") && board.at("daily_claimed").is_array());
}

// While the beat runs, the fight's clock stands and the stage stays open: 0.3 seconds less one
// step of 0.25 leaves 0.05. The second step ends it, and both beat fields are cleared so that the
// next fight does not inherit them.
TEST(TickTerminal, TheDeathBeatHoldsTheFightThenFailsTheStage) {
    CombatGame cg;
    TracingGame &g = cg.g();
    g.begin_stage(1);
    g.combat().hero_death_beat = 0.3;
    g.combat().death_beat_shown = true;
    const double elapsed = g.combat().elapsed;
    g.tick(0.25);
    EXPECT_EQ(g.combat().hero_action, HeroAction::Death);
    EXPECT_DOUBLE_EQ(g.combat().elapsed, elapsed);
    EXPECT_TRUE(g.finishes.empty());
    g.tick(0.25);
    ASSERT_EQ(g.finishes.size(), 1u);
    EXPECT_FALSE(g.finishes[0].success);
    EXPECT_EQ(g.finishes[0].cause, "hero_death");
    EXPECT_FALSE(g.combat().hero_death_beat.has_value());
    EXPECT_FALSE(g.combat().death_beat_shown);
}

// Values are chosen to hit the limits: focus stops at its maximum, a shield with 0.2 seconds left
// ends at 0 and takes its 40 points along, and a cooldown of 0.1 stops at 0 instead of going to
// -0.15.
TEST(TickFight, UpkeepRefillsFocusAndRunsTimersDown) {
    CombatGame cg;
    TracingGame &g = cg.g();
    g.begin_stage(1);
    const double focus_regen = g.fight().fight_stats().focus_regen;
    ASSERT_GT(focus_regen, 0.0);
    g.combat().focus = g.mana_max() - 0.5;
    g.combat().shield = 40.0;
    g.combat().shield_time = 0.2;
    // The fight's battle record stands, as after its first step: a new one would start the dock over.
    catalogue_skill_runtime::_battle(g);
    g.combat().skills_cooldown = Dict{{"skill_01", 0.1}, {"skill_02", 1.0}};
    g.skill_cd_bank() = Dict{{"skill_03", 0.5}};
    g.combat().item_cooldowns = Dict{{"ring", 2.0}};
    g.tick(0.25);
    EXPECT_DOUBLE_EQ(g.combat().focus, std::min(g.mana_max(), g.mana_max() - 0.5 + focus_regen * 0.25));
    EXPECT_DOUBLE_EQ(g.combat().shield_time, 0.0);
    EXPECT_DOUBLE_EQ(g.combat().shield, 0.0);
    EXPECT_EQ(g.combat().skills_cooldown, (Dict{{"skill_01", 0.0}, {"skill_02", 0.75}}));
    EXPECT_EQ(g.skill_cd_bank(), (Dict{{"skill_03", 0.25}}));
    EXPECT_EQ(g.combat().item_cooldowns, (Dict{{"ring", 1.75}}));
    // The window is one second long: 0.9 + 0.25 passes 1, so the used amount starts again at zero
    // and the surplus of 0.15 carries over into the next window.
    g.combat().leech_window = 0.9;
    g.combat().leech_used = 12.0;
    g.tick(0.25);
    EXPECT_NEAR(g.combat().leech_window, 0.15, 1e-9);
    EXPECT_DOUBLE_EQ(g.combat().leech_used, 0.0);
}
