// The liquid_orbs developer scene's page over the game screen, drawn whole on the software renderer
// at 720 by 1280 with the liquid moving; and one orb's step of a frame (its viewport check and wave)
// with its redraw.
#include "debug/liquid_orbs_scene.h"
#include "engine/app.h"
#include "shell/main_screen.h"
#include "ui/liquid_orbs/liquid_resource_row.h"

#include "headless_game.h"

#include <benchmark/benchmark.h>

namespace {

void BM_LiquidOrbsSceneFrameWithMotion(benchmark::State &state) {
    HeadlessGame &run = headless_game::started("liquid_orbs");
    MainScreen &host = *run.shell.screen();
    Control *body = liquid_orbs_scene::build(host);
    run.app.frame(FIXED_STEP);
    auto *row = dynamic_cast<LiquidResourceRow *>(body->find(liquid_orbs_scene::FULL_ROW));
    run.app.painter().set_full_redraws(true);
    for (auto _ : state)
        run.app.frame(FIXED_STEP);
    run.app.painter().set_full_redraws(false);
    state.counters["moving"] = row && row->health()->last_motion() > 0 ? 1 : 0;
}
BENCHMARK(BM_LiquidOrbsSceneFrameWithMotion)->Unit(benchmark::kMillisecond);

void BM_LiquidOrbStep(benchmark::State &state) {
    HeadlessGame &run = headless_game::started("liquid_orbs");
    MainScreen &host = *run.shell.screen();
    Control *body = liquid_orbs_scene::build(host);
    run.app.frame(FIXED_STEP);
    auto *row = dynamic_cast<LiquidResourceRow *>(body->find(liquid_orbs_scene::FULL_ROW));
    LiquidOrb &orb = *row->health();
    for (auto _ : state) {
        orb.advance(FIXED_STEP);
        orb.well()->update_draw_list();
        benchmark::DoNotOptimize(orb.fixed_time());
    }
    state.counters["moving"] = orb.last_motion() > 0 ? 1 : 0;
}
BENCHMARK(BM_LiquidOrbStep)->Unit(benchmark::kMicrosecond);

} // namespace
