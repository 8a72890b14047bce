// The wraithkin window over the fight on the developer scene's collection, headless on the dummy video
// driver over the shipped content: whole frames of the kin page with its fused figure fully redrawn on
// the software renderer at 720 by 1280, and the first build of one figure's element recolours (body and
// weapon, decoded from the packaged pictures on a fresh resource cache).

#include "debug/familiars_scene.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "screens/companions/familiars_ui.h"
#include "shell/main_screen.h"
#include "shell/shell.h"

#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

HeadlessGame &familiar_run() {
    static std::unique_ptr<HeadlessGame> run = [] {
        auto made = headless_game::fighting_on("familiar_screens", 1);
        familiars_scene::seed(*made->shell.screen()->game());
        return made;
    }();
    return *run;
}

void BM_FamiliarKinPageFrame720x1280(benchmark::State &state) {
    HeadlessGame &run = familiar_run();
    MainScreen &host = *run.shell.screen();
    familiars_ui::open_tab(host, "kin");
    for (int i = 0; i < 3; ++i)
        run.app.frame(FIXED_STEP);
    if (!host.find("FusedFamiliarArt"))
        state.SkipWithError("the kin page did not open with its figure");
    headless_game::page_frames(state, run, {}, {}, 1 << 30);
    host._close_modal();
    run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_FamiliarKinPageFrame720x1280)->Unit(benchmark::kMillisecond);

void BM_FamiliarRecolorFirstBuild(benchmark::State &state) {
    HeadlessGame &run = familiar_run();
    ResourceCache *shared = run.app.tree().service<ResourceCache>();
    if (!shared) {
        state.SkipWithError("no resource cache");
        return;
    }
    const std::string body = std::string(familiars_ui::ART_DIR) + "clean/fam_fox_t1.png";
    const std::string blade = std::string(familiars_ui::ART_DIR) + "weapons/wfam_scythe_t1.png";
    for (auto _ : state) {
        ResourceCache fresh(shared->pack(), shared->clock());
        benchmark::DoNotOptimize(familiars_ui::recolored(fresh, body, "fire", true));
        benchmark::DoNotOptimize(familiars_ui::recolored(fresh, blade, "fire", false));
        if (familiars_ui::recolor_count(fresh) != 2)
            state.SkipWithError("a picture is missing");
    }
}
BENCHMARK(BM_FamiliarRecolorFirstBuild)->Unit(benchmark::kMillisecond);

} // namespace
