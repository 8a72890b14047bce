// The skills page's element grid, headless on the dummy video driver over the shipped catalogue: the
// first build of the grid with its first layout, a visit with nothing changed (the kept grid shown
// again), a frame of the warm-up that builds it off screen on the battle page, and whole frames of
// the skills page fully redrawn on the software renderer at 720 by 1280.
#include "engine/tree.h"
#include "engine/ui.h"
#include "screens/skills/skill_element_grid.h"
#include "shell/atlas_main.h"
#include "shell/shell.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace grid = skill_element_grid;

HeadlessGame &skills_run() {
    static std::unique_ptr<HeadlessGame> run = headless_game::fighting_on("skills_page", 1);
    return *run;
}

MainScreen &host_of(HeadlessGame &run) {
    return *run.shell.screen();
}

VBoxContainer &page_of(MainScreen &host) {
    return *dynamic_cast<VBoxContainer *>(host.find("Page"));
}

// Takes the kept grid out of the page, so the next build starts from nothing.
void drop_grid(HeadlessGame &run, VBoxContainer &page) {
    if (Node *kept = page.find_child(grid::GRID))
        run.app.tree().free_later(page.remove_child(kept));
    run.app.frame(FIXED_STEP);
}

void BM_FirstGridBuild(benchmark::State &state) {
    HeadlessGame &run = skills_run();
    MainScreen &host = host_of(run);
    host._navigate(2);
    run.app.frame(FIXED_STEP);
    VBoxContainer &page = page_of(host);
    size_t cells = 0;
    for (auto _ : state) {
        state.PauseTiming();
        drop_grid(run, page);
        state.ResumeTiming();
        Control *built = grid::build(host, page);
        if (UiContext *ui = host.ui())
            ui->run_layout();
        cells = built ? built->children().size() : 0;
    }
    state.counters["places"] = double(cells);
    state.counters["skills"] = double(grid::listed(*host.db()).size());
}
BENCHMARK(BM_FirstGridBuild)->Unit(benchmark::kMillisecond);

void BM_ReopenUnchangedGrid(benchmark::State &state) {
    HeadlessGame &run = skills_run();
    MainScreen &host = host_of(run);
    host._navigate(2);
    run.app.frame(FIXED_STEP);
    VBoxContainer &page = page_of(host);
    grid::build(host, page);
    for (auto _ : state)
        benchmark::DoNotOptimize(grid::build(host, page));
}
BENCHMARK(BM_ReopenUnchangedGrid)->Unit(benchmark::kMicrosecond);

// Whole battle-page frames while the warm-up adds its two places each; restarted when it is done.
void BM_WarmUpFrame(benchmark::State &state) {
    HeadlessGame &run = skills_run();
    MainScreen &host = host_of(run);
    host._navigate(MainScreen::ROUTE_BATTLE);
    run.app.frame(FIXED_STEP);
    VBoxContainer &page = page_of(host);
    int64_t warm_frames = 0;
    for (auto _ : state) {
        if (!host.find_child(grid::WARM_HOLDER)) {
            state.PauseTiming();
            drop_grid(run, page);
            grid::warm(host, page);
            state.ResumeTiming();
        }
        run.app.frame(FIXED_STEP);
        ++warm_frames;
    }
    state.counters["frames"] = double(warm_frames);
}
BENCHMARK(BM_WarmUpFrame)->Unit(benchmark::kMicrosecond);

void BM_SkillsPageFrame720x1280(benchmark::State &state) {
    HeadlessGame &run = skills_run();
    MainScreen &host = host_of(run);
    host._navigate(2);
    for (int i = 0; i < 3; ++i)
        run.app.frame(FIXED_STEP);
    headless_game::page_frames(state, run, {}, {}, 1 << 30);
    host._navigate(MainScreen::ROUTE_BATTLE);
    run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_SkillsPageFrame720x1280)->Unit(benchmark::kMillisecond);

} // namespace
