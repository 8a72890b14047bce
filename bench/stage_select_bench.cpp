// The stage map and the stage efficiency sheet, headless on the dummy video driver: the stage list of
// the current stage's region built with its first layout, on a new character and on a save whose
// best stage is 100,000 (the same work: a region's own stages only); the parked list put back; the
// hour's yield over 50 recorded cycles; and whole frames with the list open, fully redrawn on the
// software renderer at 720 by 1280, beside the same frames under the small efficiency sheet.
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "screens/trials/stage_efficiency_ui.h"
#include "screens/trials/stage_select_ui.h"
#include "shell/atlas_main.h"
#include "shell/shell.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

HeadlessGame &on_stage(int best) {
    if (best <= 1) {
        static std::unique_ptr<HeadlessGame> near = headless_game::fighting_on("stage_select_near", 1);
        return *near;
    }
    static std::unique_ptr<HeadlessGame> far = headless_game::fighting_on("stage_select_far", 100'000);
    return *far;
}

AtlasMain &host_of(HeadlessGame &run) {
    return dynamic_cast<AtlasMain &>(*run.shell.screen());
}

int cards_of(MainScreen &host) {
    Node *list = host.find("StageList");
    return list ? int(list->children().size()) : 0;
}

void BM_BuildStageList(benchmark::State &state) {
    HeadlessGame &run = on_stage(int(state.range(0)));
    AtlasMain &host = host_of(run);
    int cards = 0;
    int64_t minute = 0;
    for (auto _ : state) {
        // Another minute each time: the parked list is never put back.
        host.window_park_minute = ++minute;
        host._show_stages();
        if (UiContext *ui = host.ui())
            ui->run_layout();
        state.PauseTiming();
        cards = cards_of(host);
        host._close_modal();
        // A frame between builds: each build's layout is that frame's first.
        run.app.frame(FIXED_STEP);
        state.ResumeTiming();
    }
    host.window_park_minute = -1;
    state.counters["cards"] = cards;
    state.counters["stage"] = double(host.game()->combat().stage);
}
BENCHMARK(BM_BuildStageList)->Arg(1)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_ReopenParkedStageList(benchmark::State &state) {
    HeadlessGame &run = on_stage(1);
    AtlasMain &host = host_of(run);
    host.window_park_minute = 1;
    host._show_stages();
    const int before = host.window_reuse_hits;
    for (auto _ : state) {
        state.PauseTiming();
        host._close_modal();
        state.ResumeTiming();
        host._show_stages();
    }
    state.counters["reused"] = double(host.window_reuse_hits - before) / double(state.iterations());
    host._close_modal();
    host.window_park_minute = -1;
}
BENCHMARK(BM_ReopenParkedStageList)->Unit(benchmark::kMicrosecond);

void BM_PerHourOverFiftySamples(benchmark::State &state) {
    List samples;
    for (int i = 0; i < 50; ++i)
        samples.emplace_back(Dict{{"stage", 7 + i % 2},
                                  {"seconds", 80 + i},
                                  {"gold", 100 + i},
                                  {"xp", 40},
                                  {"ash_iron", 1},
                                  {"build_hash", "b"}});
    const stage_efficiency_ui::Factors factors{0.2, 0.1, 2, 1};
    const stage_efficiency_ui::EssenceRate essence{0.05, 3, "essence_ember"};
    for (auto _ : state) {
        const auto measured = stage_efficiency_ui::measure(samples, 7, 30);
        benchmark::DoNotOptimize(stage_efficiency_ui::per_hour(measured, factors, essence));
    }
}
BENCHMARK(BM_PerHourOverFiftySamples)->Unit(benchmark::kMicrosecond);

void BM_FrameWithStageList720x1280(benchmark::State &state) {
    HeadlessGame &run = on_stage(1);
    AtlasMain &host = host_of(run);
    host.window_park_minute = 2;
    host._show_stages();
    run.app.frame(FIXED_STEP);
    const int cards = cards_of(host);
    // No boss is called up in between: the list stays open over the field.
    headless_game::page_frames(state, run, {}, {}, 1 << 30);
    state.counters["cards"] = cards;
    host._close_modal();
    host.window_park_minute = -1;
}
BENCHMARK(BM_FrameWithStageList720x1280)->Unit(benchmark::kMillisecond);

// The same frames under the small efficiency sheet, beside the list's: what the window's dim and
// frame cost alone.
void BM_FrameWithEfficiencySheet720x1280(benchmark::State &state) {
    HeadlessGame &run = on_stage(1);
    AtlasMain &host = host_of(run);
    host._show_stage_efficiency();
    run.app.frame(FIXED_STEP);
    headless_game::page_frames(state, run, {}, {}, 1 << 30);
    host._close_modal();
}
BENCHMARK(BM_FrameWithEfficiencySheet720x1280)->Unit(benchmark::kMillisecond);

} // namespace
