// The automatic change in steps, as the window runs it: a twentieth of the budget at a time, each
// step one saved change; it ends on a hit, at its budget, when the sigils run short or on a refusal,
// and a step whose save fails counts nothing.

#include "support/oath_world.h"

#include <gtest/gtest.h>

using namespace test_support;
namespace oi = oath_inscriptions;

namespace {

// Steps a run until it goes inactive and returns how many steps that took. The limit of 100 keeps
// a run that never ends from hanging the test; its count then fails the caller's check.
int oath_run_to_end(GameState &g, oi::AutoRun &run) {
    int steps = 0;
    while (run.active && steps < 100) {
        oi::run_step(g, run);
        ++steps;
    }
    return steps;
}

} // namespace

TEST(OathAutoRun, EachStepAsksForATwentiethOfTheBudgetAndNeverPassesIt) {
    struct Row {
        int64_t budget, done, chunk;
    };
    // The chunk is a twentieth of the budget rounded up, then cut to what is left: 50 / 20 = 2.5
    // gives 3, but with 48 done only 2 remain. Budgets of 0 and -5 are raised to 1, and 20000 is
    // held to the maximum, so it steps like 10000.
    const Row rows[] = {{50, 0, 3}, {50, 45, 3},     {50, 48, 2}, {50, 50, 0}, {1, 0, 1},       {20, 0, 1},
                        {21, 0, 2}, {10000, 0, 500}, {0, 0, 1},   {-5, 0, 1},  {20000, 0, 500}, {7, 6, 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.budget);
        SCOPED_TRACE(row.done);
        oi::AutoRun run = oi::start_run("combat", 5, "", row.budget);
        EXPECT_GE(run.budget, 1);
        EXPECT_LE(run.budget, oi::AUTO_MAX);
        run.done = row.done;
        EXPECT_EQ(oi::run_chunk(run), row.chunk);
    }
}

TEST(OathAutoRun, WithoutAHitTheRunSpendsItsBudgetInAtMostTwentySteps) {
    OathWorld w;
    GameState &g = w.g();
    w.sigils(250);        // fifty changes of the one open line
    g.rng().set_state(1); // a draw that never brings a top-tier xp line in fifty
    oi::AutoRun run = oi::start_run("combat", 5, "xp", 50);
    // Rounding up makes the run shorter than twenty steps: 16 x 3 = 48 changes and then 2. At 5
    // sigils each, the 50 changes cost exactly the 250 held.
    const int steps = oath_run_to_end(g, run);
    EXPECT_LE(steps, int(oi::AUTO_STEPS));
    EXPECT_EQ(steps, 17) << "16 steps of 3, then the last 2";
    EXPECT_FALSE(run.active);
    EXPECT_TRUE(run.stopped);
    EXPECT_EQ(run.line, -1);
    EXPECT_EQ(run.done, 50);
    EXPECT_EQ(run.spent, 250);
    // An empty message tells a run that used up its budget from one that was refused; both end as
    // stopped.
    EXPECT_EQ(run.message, "");
    EXPECT_EQ(oi::balance(g.state()), 0);
}

TEST(OathAutoRun, AHitEndsTheRunOnItsLineAndNamesTheLinesThatChanged) {
    OathWorld w;
    GameState &g = w.g();
    w.rank(3);
    w.sigils(1000);
    w.lines("combat", List{oath_line("attack", 0, 3, true)});
    // With these settings the first change already hits, so only 1 of the 3 changes in the first
    // chunk is made and paid for.
    oi::AutoRun run = oi::start_run("combat", 0, "", 50);
    oi::run_step(g, run);
    EXPECT_FALSE(run.active);
    EXPECT_FALSE(run.stopped);
    EXPECT_EQ(run.line, 1);
    EXPECT_EQ(run.done, 1);
    EXPECT_EQ(run.spent, 15);
    EXPECT_EQ(run.changed, (std::vector<int64_t>{1, 2, 3})) << "the locked line 0 stays as it was";
    EXPECT_TRUE(json::flag(w.page("combat")[1].as_object(), "locked"));

    // An ended run takes no more steps.
    const int64_t held = oi::balance(g.state());
    oi::run_step(g, run);
    EXPECT_EQ(oi::balance(g.state()), held);
}

TEST(OathAutoRun, TheRunStopsOnceTheSigilsNoLongerPayAChange) {
    OathWorld w;
    GameState &g = w.g();
    w.sigils(37);
    oi::AutoRun run = oi::start_run("combat", 5, "xp", 50);
    // At 5 sigils a change, 37 pay for 7 and leave 2. The last chunk shrinks from 3 to 1 instead
    // of being refused, and that same step must end the run, or the count would be 4.
    EXPECT_EQ(oath_run_to_end(g, run), 3) << "3, 3, then the 1 change the sigils still pay";
    EXPECT_TRUE(run.stopped);
    EXPECT_EQ(run.done, 7);
    EXPECT_EQ(run.spent, 35);
    EXPECT_EQ(oi::balance(g.state()), 2);
}

TEST(OathAutoRun, ARefusedStepEndsTheRunWithItsMessageAndCountsNothing) {
    {
        SCOPED_TRACE("a failed save at the third step");
        OathWorld w;
        GameState &g = w.g();
        w.sigils(250);
        g.rng().set_state(1);
        oi::AutoRun run = oi::start_run("combat", 5, "xp", 50);
        oi::run_step(g, run);
        oi::run_step(g, run);
        ASSERT_TRUE(run.active);
        EXPECT_EQ(run.done, 6);
        EXPECT_EQ(run.spent, 30);
        // Saves fail only after two good steps, so the totals must stay at 6 changes and 30
        // sigils, and the balance must return to 250 - 30 = 220.
        w.fail_saves();
        oi::run_step(g, run);
        EXPECT_FALSE(run.active);
        EXPECT_TRUE(run.stopped);
        EXPECT_EQ(run.message, "Could not save. Sigils and inscriptions were restored.");
        EXPECT_EQ(run.done, 6);
        EXPECT_EQ(run.spent, 30);
        EXPECT_EQ(oi::balance(g.state()), 220) << "the rules put the sigils back";
    }
    {
        SCOPED_TRACE("every open line locked");
        OathWorld w;
        GameState &g = w.g();
        w.sigils(250);
        // This locks the page's one open line, which leaves nothing to change.
        w.lines("combat", List{oath_line("attack", 0, 3, true)});
        oi::AutoRun run = oi::start_run("combat", 5, "", 50);
        oi::run_step(g, run);
        EXPECT_TRUE(run.stopped);
        EXPECT_EQ(run.message, "Unlock at least one line.");
        EXPECT_EQ(run.done, 0);
    }
}

TEST(OathAutoRun, StoppingEndsAnActiveRunOnlyOnce) {
    oi::AutoRun run = oi::start_run("gold", 3, "attack", 10);
    oi::stop_run(run);
    EXPECT_FALSE(run.active);
    EXPECT_TRUE(run.stopped);
    // Puts a run by hand into the state a hit leaves, inactive with a line set, so that stopping
    // it must not mark it as stopped.
    oi::AutoRun found = oi::start_run("gold", 3, "attack", 10);
    found.active = false;
    found.line = 2;
    oi::stop_run(found);
    EXPECT_FALSE(found.stopped) << "a run that found its line stays found";
}
