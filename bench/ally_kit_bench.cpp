// The ally kit's page on the game screen, headless on the dummy video driver: one whole frame of the
// page, redrawn in full on the software renderer (720 x 1280) while its preview plays; and one
// step of a companion's follow projection.
#include "companions/companion_follow.h"
#include "debug/ally_kit_scene.h"
#include "screens/companions/companion_preview.h"
#include "shell/main_screen.h"

#include "headless_game.h"

#include <benchmark/benchmark.h>

namespace {

void BM_AllyKitPageFrame720x1280(benchmark::State &state) {
    HeadlessGame &r = headless_game::started("ally_kit");
    MainScreen &host = *r.shell.screen();
    Control *body = ally_kit_scene::build(host);
    r.app.frame(FIXED_STEP);
    auto *preview = dynamic_cast<CompanionPreview *>(body->find(ally_kit_scene::PREVIEW));
    r.app.painter().set_full_redraws(true);
    const int redraws = preview ? preview->redraws() : 0;
    for (auto _ : state)
        r.app.frame(FIXED_STEP);
    r.app.painter().set_full_redraws(false);
    state.counters["preview_redraws"] = preview ? double(preview->redraws() - redraws) : 0.0;
    state.counters["sheet"] = preview && preview->sheet() ? 1 : 0;
    host._close_modal();
}
BENCHMARK(BM_AllyKitPageFrame720x1280)->Unit(benchmark::kMillisecond);

// A follower running after a hero who walks on, frame after frame.
void BM_CompanionFollowStep(benchmark::State &state) {
    companion_follow::Projection projection;
    const companion_follow::Settings settings;
    double x = 100.0, elapsed = 0.0;
    for (auto _ : state) {
        x += 1.5;
        elapsed += FIXED_STEP;
        companion_follow::Record r =
            projection.step(Point{x, 160.0}, elapsed, 4, FIXED_STEP, true, false, false, false, settings);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CompanionFollowStep)->Unit(benchmark::kNanosecond);

} // namespace
