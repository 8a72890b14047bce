// Sessions, comebacks, the previous run's end, boot steps, wallet attribution, milestones and the
// stuck counter, all on a clock moved by hand.

#include "cloud/analytics_sessions.h"
#include "support/analytics_fixture.h"

#include <gtest/gtest.h>

namespace {

namespace ga = game_analytics;
namespace as = analytics_sessions;
using test_support::AnalyticsRun;

// Walks one clock through a 10-minute pause, which keeps the session, and a 30-minute one, which
// starts another. Every pause sends a session_end, so a kept session reports its end twice, the
// second time with the longer total.
TEST(AnalyticsSessions, AShortPauseKeepsTheSessionAndALongOneStartsAnother) {
    AnalyticsRun run;
    as::Sessions &s = run.with_sessions();
    s.frame(0.016);
    ASSERT_EQ(run.transport.of("game_session").size(), 1u);
    EXPECT_EQ(run.transport.of("game_session")[0].at("returning"), Value("0"));
    EXPECT_EQ(run.transport.of("game_session")[0].at("offline_bucket"), Value("first"));
    const int64_t start = s.session_start();

    run.clock.advance_seconds(4 * 60);
    s.paused();
    run.clock.advance_seconds(10 * 60);
    s.resumed();
    EXPECT_EQ(s.session_start(), start) << "a 10-minute pause keeps the session";
    run.clock.advance_seconds(2 * 60);
    s.paused();
    const auto ends = run.transport.of("session_end");
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].at("minutes"), Value("lt5"));
    // The total is taken from the session's start and includes the pause: 4 + 10 + 2 minutes.
    EXPECT_EQ(ends[1].at("minutes"), Value("lt20")) << "16 minutes from the first start";
    EXPECT_EQ(ends[1].at("where"), Value("battle")) << "no last screen line";

    run.clock.advance_seconds(30 * 60);
    s.resumed();
    const auto sessions = run.transport.of("game_session");
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[1].at("returning"), Value("1"));
    // The 30 minutes away, counted from the last pause, fall in the bucket below one hour.
    EXPECT_EQ(sessions[1].at("offline_bucket"), Value("under_1h"));
    EXPECT_GT(s.session_start(), start);
    // The last screen names where the player left.
    ASSERT_TRUE(run.scratch.files->write_text(ga::LAST_SCREEN_FILE, "  Window: Soul Forge (open)  \n"));
    s.closing();
    // The screen line is trimmed and lowercased, and each run of other characters becomes one
    // underscore, so the colon with its space leaves a single one and the closing bracket none.
    EXPECT_EQ(run.transport.of("session_end").back().at("where"), Value("window_soul_forge_open"));
}

TEST(AnalyticsSessions, NothingRunsWithoutALoadedGame) {
    AnalyticsRun run;
    // An empty state stands for a game that is not loaded yet; neither a frame nor a pause may
    // open a session or send an event then.
    run.state = Dict{};
    as::Sessions &s = run.with_sessions();
    s.frame(5.0);
    s.paused();
    EXPECT_TRUE(run.transport.logged.empty());
    EXPECT_FALSE(s.session_started());
}

TEST(AnalyticsSessions, AComebackIsTheTappedReminderOrOneThatFellDueWithinTheHour) {
    struct Case {
        const char *why;
        // Number of the reminder the player tapped, 0 for none.
        int64_t tapped;
        int64_t minutes_after_due;
        const char *via; // null: no comeback
        int64_t minutes;
    } cases[] = {
        {"tapped 90 minutes after it fell due", 5, 90, "tap", 90},
        {"opened 90 minutes after, without a tap", 0, 90, nullptr, 0},
        {"opened 50 minutes after, without a tap", 0, 50, "window", 50},
        {"opened before it fell due", 0, -5, nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        AnalyticsRun run;
        const int64_t now = run.node->now_unix();
        // Each pair is a reminder's number and its delay in seconds from the given time. Number 5
        // thus falls due minutes_after_due before now. Number 2 comes two hours later, which is
        // still ahead in each case: with 90 minutes gone it has 30 to go.
        run.channel.note_reminders(List{List{5, 0}, List{2, 7200}}, now - c.minutes_after_due * 60);
        run.transport.tapped = c.tapped;
        run.with_sessions().frame(0.0);
        const auto back = run.transport.of("comeback_return");
        if (!c.via) {
            EXPECT_TRUE(back.empty());
        } else {
            ASSERT_EQ(back.size(), 1u);
            EXPECT_EQ(
                back[0],
                (Dict{{"reminder", "away_4h"}, {"minutes", std::to_string(c.minutes)}, {"via", c.via}}));
        }
        // This holds for the cases without a comeback too, even where the reminder had not fallen
        // due.
        EXPECT_TRUE(run.node->meta().reminders.empty()) << "the stored reminders are used up";
        // Only a tap counts as coming from a notification; the 50-minute case is a comeback by its
        // time window and still says none.
        EXPECT_EQ(run.transport.of("game_session").at(0).at("from_notification"),
                  Value(c.tapped ? "away_4h" : "none"));
    }
}

TEST(AnalyticsSessions, ThePreviousRunsEndIsReportedOnceWithItsCrashLogLine) {
    AnalyticsRun run;
    ASSERT_TRUE(run.scratch.files->write_text(ga::LAST_SCREEN_FILE, "Summon reveal"));
    // The system's record of how the last process ended. Reason 3 becomes low_memory, importance
    // 100 counts as foreground, and 524288 KB divided by 1024 gives the 512 MB in the event.
    run.transport.exit_record =
        Dict{{"time_ms", 1'699'999'000'000}, {"reason", 3}, {"importance", 100}, {"rss_kb", 524288}};
    run.with_sessions().frame(0.0);
    const auto exits = run.transport.of("app_exit");
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0],
              (Dict{{"where", "summon_reveal"}, {"code", "low_memory"}, {"fg", "1"}, {"mem_mb", "512"}}));
    // The crash log line keeps the screen name as it was written, while the event carries the
    // normalised one.
    EXPECT_EQ(
        run.transport.crash_lines,
        (std::vector<std::string>{"previous run ended: low_memory fg=1 rss=512MB screen=Summon reveal"}));

    // The same record on the next run is old news; a reason without a code is not reported.
    run.restart();
    run.with_sessions().frame(0.0);
    EXPECT_EQ(run.transport.of("app_exit").size(), 1u);
    run.restart();
    run.transport.exit_record = Dict{{"time_ms", 1'699'999'500'000}, {"reason", 10}};
    run.with_sessions().frame(0.0);
    EXPECT_EQ(run.transport.of("app_exit").size(), 1u);
    // The time is stored although nothing was sent, so an unreported record is not looked at again
    // on the next run.
    EXPECT_EQ(run.node->meta().last_exit_ms, 1'699'999'500'000);
    // A background process's end on a screen nobody recorded.
    run.restart();
    ASSERT_TRUE(run.scratch.files->remove(ga::LAST_SCREEN_FILE));
    // The record has neither importance nor memory, which count as background and 0 MB.
    run.transport.exit_record = Dict{{"time_ms", 1'699'999'600'000}, {"reason", 4}};
    run.with_sessions().frame(0.0);
    EXPECT_EQ(run.transport.of("app_exit").back(),
              (Dict{{"where", "unknown"}, {"code", "crash"}, {"fg", "0"}, {"mem_mb", "0"}}));
}

// Boot steps can happen before there is anything to send them to. BootSteps holds them with the
// time since its start, hands them over in take_boot_steps and passes later steps straight on.
TEST(AnalyticsSessions, BootStepsBeforeTheNodeKeepTheirTimesAndALaterRunSendsOnlyReady) {
    ManualClock clock;
    as::BootSteps boot(clock, clock.monotonic_ms());
    clock.advance_ms(500);
    boot.step("main_ready");
    boot.step("warm_up"); // not a step analytics know
    clock.advance_ms(2500);
    boot.step("save_loaded");
    // The unknown warm_up step is dropped at once and takes no place among the held ones.
    EXPECT_EQ(boot.held().size(), 2u);
    // The node comes much later.
    clock.advance_ms(30000);
    AnalyticsRun run;
    run.with_sessions().take_boot_steps(boot);
    // Comes after the handover and is still sent. Its time is 500 + 2500 + 30000 ms, so 33 s lands
    // in s20_40, while the two held steps keep their 0.5 s and 3 s.
    boot.step("ready");
    const auto steps = run.transport.of("boot_step");
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0], (Dict{{"step", "main_ready"}, {"ms", "lt2s"}, {"first", "1"}}));
    EXPECT_EQ(steps[1], (Dict{{"step", "save_loaded"}, {"ms", "s2_5"}, {"first", "1"}}));
    EXPECT_EQ(steps[2], (Dict{{"step", "ready"}, {"ms", "s20_40"}, {"first", "1"}}));

    run.restart();
    // Empties the record of sent events, so that the steps of the first run are not counted again.
    run.transport.logged.clear();
    as::Sessions &later = run.with_sessions();
    for (const char *step : {"main_ready", "save_loaded", "ready"})
        later.boot_step(step, 100.0);
    EXPECT_EQ(run.transport.of("boot_step"),
              (std::vector<Dict>{{{"step", "ready"}, {"ms", "lt2s"}, {"first", "0"}}}));

    // At most 16 wait.
    as::BootSteps many(clock, 0.0);
    // The same step twenty times: repeats are not merged, and those beyond the limit are dropped.
    for (int i = 0; i < 20; ++i)
        many.step("online");
    EXPECT_EQ(many.held().size(), as::BootSteps::MOST);
}

// The wallet shows only its total, so each poll compares it with the last one and books the
// difference to the systems named by hints since then. What the hints do not cover goes to other.
TEST(AnalyticsSessions, DiamondChangesAreBookedToTheirHintedSystems) {
    auto diamonds = [](AnalyticsRun &run, int64_t d) { json::rec_mut(run.state, "wallets")["diamond"] = d; };
    AnalyticsRun run;
    diamonds(run, 1000);
    as::Sessions &s = run.with_sessions();
    // The first poll just takes 1000 as the starting point; without it there would be nothing to
    // compare the next amount with.
    s.poll();
    // A summon's 300 spent, its hint in the same second.
    run.channel.spend("diamond", 300, "class_summon");
    diamonds(run, 700);
    s.poll();
    EXPECT_EQ(s.spend_sums().at("class_summon"), 300);
    // A drop of 500 with a hint of 300: the rest to "other".
    run.channel.spend("diamond", 300, "class_summon");
    diamonds(run, 200);
    s.poll();
    EXPECT_EQ(s.spend_sums().at("class_summon"), 600);
    EXPECT_EQ(s.spend_sums().at("other"), 200);
    // A hint the wallet did not follow within the second is lost.
    run.channel.spend("diamond", 50, "forge");
    // The wallet has not moved, so this poll uses up the forge hint. The drop of 50 seen by the
    // next poll then goes to other.
    s.poll();
    diamonds(run, 150);
    s.poll();
    EXPECT_FALSE(s.spend_sums().contains("forge"));
    // Rises: hinted, unexplained, and too large to be real.
    run.channel.earn("diamond", 100, "Quest");
    diamonds(run, 350);
    s.poll();
    diamonds(run, 12'000'350);
    s.poll();
    EXPECT_EQ(s.earn_sums(), (std::map<std::string, int64_t, std::less<>>{
                                 {"anomaly", 12'000'000}, {"other", 100}, {"quest", 100}}));
    // The share reward's claim is its own hint.
    run.state["share_reward"] = Dict{{"claimed", false}};
    // Lets the sessions see the reward unclaimed, since it is the change to claimed that explains
    // the next rise.
    s.poll();
    run.state["share_reward"] = Dict{{"claimed", true}};
    diamonds(run, 12'005'350);
    s.poll();
    EXPECT_EQ(s.earn_sums().at("share"), 5000);

    // The flush sends one event per system with the sum as a number, and empties the sums.
    s.flush_spend();
    const auto spent = run.transport.of("spend_virtual_currency");
    // Spending had two systems, class_summon and other. The four earnings below are anomaly,
    // other, quest and share.
    ASSERT_EQ(spent.size(), 2u);
    EXPECT_EQ(spent[0],
              (Dict{{"virtual_currency_name", "diamond"}, {"value", 600}, {"system", "class_summon"}}));
    EXPECT_EQ(run.transport.of("earn_virtual_currency").size(), 4u);
    EXPECT_TRUE(s.spend_sums().empty() && s.earn_sums().empty());
}

// Compares the stage with the one at the last poll. A small rise sends the milestones passed on
// the way; a rise as large as 25 is taken for a restored save and only marks them as passed, so
// they are not sent later either.
TEST(AnalyticsSessions, MilestonesAreSentInOrderButARestoreJumpSkipsThem) {
    auto stage = [](AnalyticsRun &run, int64_t st) { run.state["highest_stage"] = st; };
    AnalyticsRun run;
    std::vector<std::string> happy;
    as::Sessions &s = run.with_sessions();
    s.happy_moment = [&happy](std::string_view kind) { happy.emplace_back(kind); };
    // Takes stage 1 as the starting point.
    s.poll();
    EXPECT_TRUE(run.transport.of("stage_milestone").empty()) << "a new install at stage 1";
    stage(run, 2);
    s.poll();
    stage(run, 27);
    s.poll();
    std::vector<Value> sent;
    for (const Dict &d : run.transport.of("stage_milestone"))
        sent.push_back(d.at("stage"));
    EXPECT_EQ(sent, (std::vector<Value>{Value("2")})) << "a rise of 25 is a restore";
    stage(run, 28);
    s.poll();
    EXPECT_TRUE(happy.empty()) << "the jump to 27 marked 25 as passed";
    EXPECT_EQ(run.node->meta().ms, 25);

    AnalyticsRun walk;
    as::Sessions &w = walk.with_sessions();
    w.happy_moment = [&happy](std::string_view kind) { happy.emplace_back(kind); };
    w.poll();
    // Stages 2, 10, 18 and 26: steps of 8 stay below the jump that counts as a restore, so the
    // milestones up to 25 are sent as they are passed.
    for (int64_t st = 2; st <= 26; st += 8) {
        stage(walk, st);
        w.poll();
    }
    EXPECT_EQ(walk.transport.of("stage_milestone").size(), 5u);
    EXPECT_EQ(walk.transport.of("reached_stage_10").size(), 1u);
    // The list is shared with the first run, which added nothing, so the single entry comes from
    // this walk.
    EXPECT_EQ(happy, (std::vector<std::string>{"stage_25"}));

    // Restoring from stage 40 to 300 marks up to 300 as passed.
    stage(walk, 40);
    w.poll();
    stage(walk, 300);
    w.poll();
    stage(walk, 301);
    w.poll();
    // Still the five from the walk: the jump to 300 sent nothing, and stage 301 finds 300 already
    // marked.
    EXPECT_EQ(walk.transport.of("stage_milestone").size(), 5u);
    EXPECT_EQ(walk.node->meta().ms, 300);
}

TEST(AnalyticsSessions, TheStuckCounterReportsAtThreeTenAndThirty) {
    AnalyticsRun run;
    as::Sessions &s = run.with_sessions();
    // The second value is whether the fight was won, the third whether it was a boss fight.
    auto lose = [&s](int64_t stage) { s.fight_result({stage, false, true, false, false}); };
    lose(7);
    lose(7);
    lose(8);
    EXPECT_EQ(s.stuck_stage(), 8);
    // Moving on to stage 8 starts the count over, so the two losses on stage 7 do not carry
    // across.
    EXPECT_EQ(s.stuck_fails(), 1);
    lose(8);
    s.fight_result({8, false, false, false, false}); // not a boss fight: no change
    // The third boss loss on stage 8, the ordinary fight between them not counted, sends the first
    // report.
    lose(8);
    EXPECT_EQ(run.transport.of("stage_stuck"), (std::vector<Dict>{{{"stage", "8"}, {"fails", "3"}}}));
    s.fight_result({8, true, true, false, false});
    EXPECT_EQ(s.stuck_fails(), 0) << "a won fight starts the count over";
    for (int i = 0; i < 30; ++i)
        lose(9);
    std::vector<Value> fails;
    for (const Dict &d : run.transport.of("stage_stuck"))
        fails.push_back(d.at("fails"));
    // The first 3 is the one from stage 8. The thirty losses on stage 9 add one report each at 3,
    // 10 and 30, and none in between.
    EXPECT_EQ(fails, (std::vector<Value>{Value("3"), Value("3"), Value("10"), Value("30")}));
}

TEST(AnalyticsSessions, FightHooks) {
    AnalyticsRun run;
    as::Sessions &s = run.with_sessions();
    s.fight_result({3, true, true, true, false});
    s.fight_result({4, true, true, true, false});
    s.fight_result({9, true, true, true, true});
    // Three bosses are beaten, but the event is sent for the first one alone.
    EXPECT_EQ(run.transport.of("first_boss_defeated"), (std::vector<Dict>{{{"stage", "3"}}}));
    EXPECT_EQ(run.transport.of("region_boss_first"), (std::vector<Dict>{{{"stage", "9"}}}));
    s.dungeon_start("Ember_Mine");
    s.dungeon_result("Ember_Mine", false);
    s.dungeon_result("Ember_Mine", true);
    s.dungeon_result("Ember_Mine", true);
    const auto ends = run.transport.of("dungeon_end");
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends[0], (Dict{{"dungeon_id", "ember_mine"}, {"result", "fail"}, {"first", "0"}}));
    // The loss before it does not use up the first win; a second win no longer counts as first.
    EXPECT_EQ(ends[1].at("first"), Value("1"));
    EXPECT_EQ(ends[2].at("first"), Value("0"));
    s.trial_start(2);
    s.trial_result(2, true);
    EXPECT_EQ(run.transport.of("trial_end"), (std::vector<Dict>{{{"rank", "2"}, {"result", "win"}}}));
}

TEST(AnalyticsSessions, PlayTimeCountsInTenSecondStepsAndHalfAnHourIsReportedEarlyOnly) {
    AnalyticsRun run;
    as::Sessions &s = run.with_sessions();
    for (int i = 0; i < 95; ++i)
        s.frame(0.1); // 9.5 s: not yet a step
    EXPECT_EQ(run.node->meta().play_s, 0);
    // Brings the total to 10.1 s, a little over the step, so the rounding of ninety-five additions
    // of 0.1 cannot decide the result.
    s.frame(0.6);
    EXPECT_EQ(run.node->meta().play_s, 10);
    s.note_play(as::ENGAGED_PLAY_S);
    EXPECT_EQ(run.transport.of("play_30_min").size(), 1u);

    AnalyticsRun late;
    // Moves the first day eight days back, which makes this an old install.
    late.node->meta().first_day -= 8;
    late.with_sessions().note_play(1800);
    EXPECT_TRUE(late.transport.of("play_30_min").empty());
    // The milestone is marked as used although it was not sent, so it cannot be sent later on.
    EXPECT_TRUE(late.node->meta().once.contains("play_30_min"));
}

TEST(AnalyticsSessions, NotificationState) {
    AnalyticsRun run;
    as::Sessions &s = run.with_sessions();
    struct Case {
        const char *status;
        bool in_game;
        const char *state;
    } cases[] = {{"granted", true, "granted"},
                 {"ask", true, "ask"},
                 {"weird", true, "off"},
                 {"granted", false, "off_in_game"}};
    // A status the code does not know counts as off, and the game's own switch overrides a
    // permission the system has granted.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        run.transport.status = c.status;
        run.state["settings"] = Dict{{"notifications", c.in_game}};
        EXPECT_EQ(s.notify_state(), c.state);
    }
}

// Two kinds of time meet here. The seconds passed to frame drive the minute and quarter-hour
// timers, while last_alive comes from the clock, which has to be moved by hand.
TEST(AnalyticsSessions, TheMetaIsSavedEveryMinuteAndTheSumsFlushedEveryQuarterHour) {
    AnalyticsRun run;
    as::Sessions &s = run.with_sessions();
    json::rec_mut(run.state, "wallets")["diamond"] = 100;
    // This frame also takes the 100 diamonds as the starting point for the later drop to 70.
    s.frame(1.0);
    run.node->save_meta();
    const int64_t first = ga::read_meta(*run.scratch.files->read_text(ga::META_FILE), 0).meta.last_alive;
    run.clock.advance_seconds(60);
    json::rec_mut(run.state, "wallets")["diamond"] = 70;
    for (int i = 0; i < 60; ++i)
        s.frame(1.0);
    EXPECT_FALSE(run.node->dirty());
    EXPECT_EQ(ga::read_meta(*run.scratch.files->read_text(ga::META_FILE), 0).meta.last_alive, first + 60);
    // After 61 seconds of frames the drop of 30 is booked but not yet sent.
    EXPECT_TRUE(run.transport.of("spend_virtual_currency").empty());
    for (int i = 0; i < 840; ++i)
        s.frame(1.0);
    EXPECT_EQ(
        run.transport.of("spend_virtual_currency"),
        (std::vector<Dict>{{{"virtual_currency_name", "diamond"}, {"value", 30}, {"system", "other"}}}));
    // The frames add up to 1 + 60 + 840 = 901 seconds, and play time counts whole tens.
    EXPECT_EQ(run.node->meta().play_s, 900);
}

TEST(AnalyticsSessions, LeavingFlushesAndSavesTheMeta) {
    AnalyticsRun run;
    as::Sessions &s = run.with_sessions();
    json::rec_mut(run.state, "wallets")["diamond"] = 100;
    s.poll();
    json::rec_mut(run.state, "wallets")["diamond"] = 40;
    // Nothing has polled since the wallet fell to 40, so the event can only come from a last poll
    // made as the sessions are destroyed. The reference s must not be used after this.
    run.sessions.reset();
    EXPECT_EQ(run.transport.of("spend_virtual_currency").size(), 1u);
    EXPECT_FALSE(run.node->dirty());
}

} // namespace
