// Skill mastery over the shipped content, headless on the dummy video driver: the damage factor one
// cast reads, building the tree window of one grade with its first layout, and whole frames with the
// tree window up, fully redrawn on the software renderer at 720 by 1280, beside the same system screen
// with an empty body.
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/game_state.h"
#include "screens/skills/skill_mastery_ui.h"
#include "shell/shell.h"
#include "skills/skill_mastery.h"
#include "ui/window_kit.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A hero with mastery open, every page and family stepped and a grade of nodes learned.
HeadlessGame &mastery_run() {
    static std::unique_ptr<HeadlessGame> run = [] {
        auto r = headless_game::fighting_on("skill_mastery", 1);
        SavedState &s = r->shell.screen()->game()->state();
        Dict &promotion = s.rec_mut("promotion");
        promotion["rank"] = 9;
        if (!promotion.contains("revision"))
            promotion["revision"] = 0;
        for (const char *id : {"skill_s01", "skill_s02", "skill_s03", "skill_s04", "skill_s05", "skill_s06"})
            s.rec_mut("skill_ranks")[id] = 20;
        s[skill_mastery::KEY] = Dict{{"version", 1},
                                     {"revision", 4},
                                     {"pages", Dict{{"fire", 2}, {"water", 1}}},
                                     {"nodes", Dict{{"1", 1}, {"2", 1}, {"4", 1}, {"5", 1}}}};
        return r;
    }();
    return *run;
}

void BM_DamageMultiplierPerCast(benchmark::State &state) {
    GameState &game = *mastery_run().shell.screen()->game();
    const ContentDB *db = game.data().get();
    for (auto _ : state) {
        benchmark::DoNotOptimize(skill_mastery::damage_multiplier(db, game.state(), "skill_s01"));
        benchmark::DoNotOptimize(skill_mastery::hits_multiplier(db, game.state(), "skill_s01"));
    }
}
BENCHMARK(BM_DamageMultiplierPerCast)->Unit(benchmark::kNanosecond);

void BM_TreeWindowBuild(benchmark::State &state) {
    HeadlessGame &run = mastery_run();
    MainScreen &host = *run.shell.screen();
    for (auto _ : state) {
        skill_mastery_ui::show_tree(host, 1);
        if (UiContext *ui = host.ui())
            ui->run_layout();
        state.PauseTiming();
        host._close_modal();
        run.app.frame(FIXED_STEP);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TreeWindowBuild)->Unit(benchmark::kMillisecond);

void BM_TreeWindowFrame720x1280(benchmark::State &state) {
    HeadlessGame &run = mastery_run();
    MainScreen &host = *run.shell.screen();
    skill_mastery_ui::show_tree(host, 1);
    for (int i = 0; i < 3; ++i)
        run.app.frame(FIXED_STEP);
    headless_game::page_frames(state, run, {}, {}, 1 << 30);
    host._close_modal();
    run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_TreeWindowFrame720x1280)->Unit(benchmark::kMillisecond);

// The same system screen with an empty body: what the window's own frame costs beside the board.
void BM_EmptySystemScreenFrame720x1280(benchmark::State &state) {
    HeadlessGame &run = mastery_run();
    MainScreen &host = *run.shell.screen();
    window_kit::window(host, skill_mastery_ui::TITLE, skill_mastery_ui::TREE_NAME);
    for (int i = 0; i < 3; ++i)
        run.app.frame(FIXED_STEP);
    headless_game::page_frames(state, run, {}, {}, 1 << 30);
    host._close_modal();
    run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_EmptySystemScreenFrame720x1280)->Unit(benchmark::kMillisecond);

} // namespace
