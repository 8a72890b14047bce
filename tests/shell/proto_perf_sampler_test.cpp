// The frame-time sampler on a hand-driven clock: the long-frame line and what it carries, the 30 s
// summary, its percentiles and the frame's last section; then the main screen's own sampler, which
// on this build is off and over thousands of frames reads no clock and writes nothing, and the game
// its chance texts answer for.

#include "base/clock.h"
#include "base/json.h"
#include "base/log.h"
#include "combat/acc_dodge_pct.h"
#include "combat/proto_perf.h"
#include "game/game_state.h"
#include "game_run.h"
#include "shell/main_screen.h"
#include "shell/proto_perf_sampler.h"
#include "support/screen_probe.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace game_run;

namespace {

// A manual clock that counts how often it is read.
class RecordingClock : public ManualClock {
public:
    using ManualClock::ManualClock;
    double monotonic_ms() const override {
        ++reads;
        return ManualClock::monotonic_ms();
    }
    mutable int reads = 0;
};

std::vector<std::string> lines_after(const log_line::TestSink &sink, std::string_view head) {
    std::vector<std::string> out;
    for (const std::string &line : sink.lines())
        if (line.starts_with(head))
            out.push_back(line.substr(head.size()));
    return out;
}

// An active sampler with fixed platform figures.
struct Active {
    Active() : clock(0.0, 1000.0), perf(true, &clock) {
        perf.tick().set_on(true, &clock);
        perf.figures = [] {
            PerfFigures f;
            f.process_ms = 12.34;
            f.render_cpu_ms = 3.21;
            f.engine_fps = 59.876;
            f.draw_calls = 40;
            f.objects = 120;
            f.nodes = 900;
            f.texture_bytes = 4.5 * 1024 * 1024;
            f.fps_cap = 60;
            return f;
        };
    }
    // A plain frame of `interval_ms`, marking nothing.
    void frame(double interval_ms, std::string_view phase = "fighting") {
        perf.begin_main();
        perf.sample(interval_ms / 1000.0, phase);
        perf.end_main();
    }

    ManualClock clock;
    ProtoPerf perf;
    log_line::TestSink sink;
};

// The line pairs a long interval with the breakdown of the frame before it: its sections, event
// charges and tick laps of 1 ms or more, rounded to 0.1, and the navigation noted since the last line,
// which the line then clears.
TEST(PerfSampler, ALongFrameLineAboveFiftyMilliseconds) {
    const char *BREAKDOWN =
        R"j({"draw_calls":40,"events":{"hit":2.8},"main_ms":5.4,"ms":50.1,"nav_ms":12.3,"nodes":900,)j"
        R"j("objects":120,"phase":"fighting","process_ms":12.3,"render_cpu_gpu":"(3.2, 0)",)j"
        R"j("sections":{"rest":2.0,"tick":3.0},"tex_mb":4.5,"tick":{"spawn":1.6},"ticks_ms":1005})j";
    struct Row {
        double interval_ms;
        bool line;
    };
    for (const Row r : {Row{50.0, false}, Row{50.1, true}}) {
        SCOPED_TRACE(r.interval_ms);
        Active a;
        a.perf.tick().note_nav_ms(12.34);
        a.perf.tick().note_nav_ms(4.0);

        a.perf.begin_main();
        a.perf.tick().begin();
        a.clock.advance_ms(1.56);
        a.perf.tick().lap("spawn");
        a.clock.advance_ms(0.3);
        a.perf.tick().lap("hero");
        a.clock.advance_ms(1.14);
        a.perf.lap("tick");
        a.perf.charge_event("hit", 2.26);
        a.perf.charge_event("hit", 0.5);
        a.perf.charge_event("miss", 0.2);
        a.clock.advance_ms(0.4);
        a.perf.lap("snapshot");
        a.clock.advance_ms(2.0);
        a.perf.end_main();

        a.perf.begin_main();
        a.perf.sample(r.interval_ms / 1000.0, "fighting");
        a.perf.end_main();

        const std::vector<std::string> lines = lines_after(a.sink, "MORVANE_HITCH=");
        if (r.line) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], BREAKDOWN);
            EXPECT_EQ(a.perf.tick().last_nav_ms(), 0.0);
        } else {
            EXPECT_TRUE(lines.empty());
            EXPECT_EQ(a.perf.tick().last_nav_ms(), 12.34);
        }
    }
}

// Thirty seconds of 20 ms frames with one of 120 ms: one long-frame line, then one summary, after
// which the window starts empty.
TEST(PerfSampler, TheThirtySecondSummary) {
    Active a;
    a.frame(120.0);
    int frames = 1;
    while (lines_after(a.sink, "MORVANE_PERF=").empty() && frames < 2000) {
        a.frame(20.0, "won");
        ++frames;
    }
    EXPECT_EQ(lines_after(a.sink, "MORVANE_HITCH=").size(), 1u);
    const std::vector<std::string> lines = lines_after(a.sink, "MORVANE_PERF=");
    ASSERT_EQ(lines.size(), 1u);
    const json::Parsed doc = json::parse_object(lines[0]);
    ASSERT_TRUE(doc.ok()) << doc.error;
    const Dict &d = doc.value.get_object();
    EXPECT_EQ(json::whole(d, "samples"), frames);
    EXPECT_GE(json::num(d, "window_seconds"), 30.0);
    EXPECT_EQ(json::whole(d, "over_33ms"), 1);
    EXPECT_EQ(json::whole(d, "over_100ms"), 1);
    EXPECT_EQ(json::num(d, "process_interval_p50_ms"), 20.0);
    EXPECT_EQ(json::num(d, "process_interval_p99_ms"), 20.0);
    EXPECT_EQ(json::num(d, "process_interval_max_ms"), 120.0);
    EXPECT_EQ(json::text(d, "phase"), "won");
    EXPECT_EQ(json::num(d, "engine_fps"), 59.88);
    EXPECT_EQ(json::whole(d, "fps_cap"), 60);
    EXPECT_EQ(json::whole(d, "engine_static_memory_bytes"), 0);
    EXPECT_EQ(json::text(d, "render_cpu_gpu_ms"), "(3.21, 0)");
    EXPECT_EQ(json::text(d, "scope"), "debug process intervals; not a battery or GPU timing certification");
    EXPECT_EQ(d.size(), 17u);
    EXPECT_EQ(a.perf.samples(), 0u);
    EXPECT_EQ(a.perf.window_seconds(), 0.0);
}

TEST(PerfSampler, PercentilesTakeTheIndexRule) {
    struct Row {
        size_t count;
        double q;
        double value; // the values are 1, 2, ... count
    };
    for (const Row r : {Row{10, 0.95, 10}, Row{10, 0.5, 6}, Row{10, 0.99, 10}, Row{1, 0.5, 1},
                        Row{20, 0.95, 20}, Row{100, 0.95, 96}, Row{0, 0.5, 0}}) {
        SCOPED_TRACE(testing::Message() << r.count << " at " << r.q);
        std::vector<double> sorted;
        for (size_t i = 1; i <= r.count; ++i)
            sorted.push_back(double(i));
        EXPECT_EQ(ProtoPerf::percentile(sorted, r.q), r.value);
    }

    // Ten frames in any order: the 95th percentile is the longest, and so is the main handler's.
    Active a;
    for (double ms : {9.0, 3.0, 7.0, 1.0, 10.0, 5.0, 2.0, 8.0, 6.0, 4.0}) {
        a.perf.begin_main();
        a.perf.sample(ms / 1000.0, "fighting");
        a.clock.advance_ms(ms / 10.0);
        a.perf.end_main();
    }
    const Dict d = a.perf.summary("fighting");
    EXPECT_EQ(json::num(d, "process_interval_p95_ms"), 10.0);
    EXPECT_EQ(json::num(d, "process_interval_p50_ms"), 6.0);
    // Each frame samples the main duration of the one before: the first has none.
    EXPECT_EQ(json::num(d, "main_max_ms"), 1.0);
    EXPECT_EQ(json::num(d, "main_p50_ms"), 0.6);
}

TEST(PerfSampler, RestClosesTheFrameAndResetEmptiesTheWindow) {
    Active a;
    a.perf.begin_main();
    a.clock.advance_ms(2.0);
    a.perf.lap("pre");
    a.clock.advance_ms(3.0);
    a.perf.lap("pre");
    a.clock.advance_ms(1.5);
    a.perf.end_main();
    // A mark after the frame has ended has nothing to close.
    a.clock.advance_ms(40.0);
    a.perf.lap("hud");
    a.perf.begin_main();
    EXPECT_EQ(a.perf.previous_sections(), (proto_perf::Laps{{"pre", 5.0}, {"rest", 1.5}}));

    a.perf.sample(0.02, "fighting");
    a.perf.sample(0.02, "fighting");
    EXPECT_EQ(a.perf.samples(), 2u);
    a.perf.reset();
    EXPECT_EQ(a.perf.samples(), 0u);
    EXPECT_EQ(a.perf.window_seconds(), 0.0);
    EXPECT_TRUE(a.perf.summary("fighting").empty());
}

// The game runs with some long frames and its events routed: off, over 2,000 frames the sampler and
// the simulation's laps read no clock and write nothing; on, a shorter run writes a line for each
// long frame.
TEST(PerfSampler, OffOnThisBuildItReadsNoClockAndWritesNothing) {
    struct Row {
        bool on;
        int frames;
        size_t hitches;
    };
    for (const Row r : {Row{false, 2000, 0}, Row{true, 400, 2}}) {
        SCOPED_TRACE(r.on);
        Scratch data;
        GameRun run(data.str());
        create(run);
        EXPECT_EQ(ScreenProbe(run.screen()).perf()->active(), proto_perf::SAMPLED_BUILD);

        RecordingClock clock;
        ScreenProbe(run.screen()).perf() = std::make_unique<ProtoPerf>(r.on, &clock);
        ScreenProbe(run.screen()).perf()->tick().set_on(r.on, &clock);
        log_line::TestSink sink;
        combat_events::EnemyHit one;
        one.amount = 1.0;
        bool tick_laps_taken = false;
        for (int i = 0; i < r.frames; ++i) {
            clock.advance_ms(16.0);
            run.app().frame(i % 200 == 199 ? 0.2 : FIXED_STEP);
            if (i % 50 == 0)
                run.game().emit_combat(combat_events::enemy_hit(one));
            tick_laps_taken =
                tick_laps_taken || ScreenProbe(run.screen()).perf()->previous_tick_laps().count("head");
        }
        EXPECT_GT(run.screen().ticks(), r.frames / 4);
        // The game's steps time their laps on this screen's profiler, lent only for the step.
        EXPECT_EQ(tick_laps_taken, r.on);
        EXPECT_EQ(run.game().tick_profiler(), nullptr);
        EXPECT_EQ(lines_after(sink, "MORVANE_HITCH=").size(), r.hitches);
        if (r.on) {
            EXPECT_GT(clock.reads, 0);
        } else {
            EXPECT_EQ(clock.reads, 0);
            EXPECT_TRUE(lines_after(sink, "MORVANE_PERF=").empty());
        }
    }
}

TEST(ChanceTexts, AnswerForTheScreensOwnGame) {
    Scratch data;
    GameRun run(data.str());
    create(run);
    EXPECT_EQ(run.screen().chance_texts().game().get(), run.screen().game());
    EXPECT_EQ(acc_dodge_pct::reference_stage(run.screen().chance_texts()), 1);
    EXPECT_FALSE(acc_dodge_pct::suffix(run.screen().chance_texts(), "dodge", 10).empty());
}

} // namespace
