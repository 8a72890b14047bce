// The spirit window over the fight on the developer scene's collection, headless on the dummy video
// driver over the shipped content: whole frames of the page with the window open at 720 by 1280, and
// one rebuild of the window from a fresh snapshot (what every change of a spirit ends in), and whole
// frames with the partner's detail open, its attack clip playing.

#include "debug/spirits_scene.h"
#include "engine/tree.h"
#include "screens/spirits/bound_lanterns_ui.h"
#include "shell/main_screen.h"
#include "shell/shell.h"

#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

HeadlessGame &spirit_run() {
    static std::unique_ptr<HeadlessGame> run = [] {
        auto made = headless_game::fighting_on("spirit_screens", 1);
        spirits_scene::seed(*made->shell.screen()->game());
        return made;
    }();
    return *run;
}

void BM_SpiritWindowPageFrame720x1280(benchmark::State &state) {
    HeadlessGame &run = spirit_run();
    MainScreen &host = *run.shell.screen();
    bound_lanterns_ui::show(host);
    for (int i = 0; i < 3; ++i)
        run.app.frame(FIXED_STEP);
    if (!host.find("SpiritMainGrid"))
        state.SkipWithError("the spirit window did not open");
    headless_game::page_frames(state, run, {}, {}, 1 << 30);
    host._close_modal();
    run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_SpiritWindowPageFrame720x1280)->Unit(benchmark::kMillisecond);

void BM_SpiritWindowRebuild(benchmark::State &state) {
    HeadlessGame &run = spirit_run();
    MainScreen &host = *run.shell.screen();
    for (auto _ : state)
        bound_lanterns_ui::show(host);
    run.app.frame(FIXED_STEP);
    if (!host.find("SpiritMainGrid"))
        state.SkipWithError("the spirit window did not open");
    host._close_modal();
    run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_SpiritWindowRebuild)->Unit(benchmark::kMillisecond);

void BM_SpiritDetailPageFrame720x1280(benchmark::State &state) {
    HeadlessGame &run = spirit_run();
    MainScreen &host = *run.shell.screen();
    bound_lanterns_ui::_pet_detail(host, std::string(spirits_scene::PARTNER));
    for (int i = 0; i < 3; ++i)
        run.app.frame(FIXED_STEP);
    if (!host.find("SpiritAttackClip"))
        state.SkipWithError("the partner's detail did not open with its clip");
    headless_game::page_frames(state, run, {}, {}, 1 << 30);
    host._close_modal();
    run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_SpiritDetailPageFrame720x1280)->Unit(benchmark::kMillisecond);

} // namespace
