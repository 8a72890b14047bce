// The game's life on the phone, headless on the software renderer at 720 by 1280 over a running
// fight: one world watchdog check, one frame of the power saving screen's own work, and the whole
// frame with that screen up (the fight goes on behind it).
#include "base/clock.h"
#include "base/files.h"
#include "engine/app.h"
#include "engine/tree.h"
#include "game/content_db.h"
#include "shell/main_screen.h"
#include "shell/shell.h"
#include "ui/power_saving_overlay.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// A game in play on the battle page, its fight running.
HeadlessGame &fight() {
    static const std::string dir = headless_game::new_game_save("power_saving");
    static std::unique_ptr<HeadlessGame> run = [] {
        dummy_video();
        auto r = std::make_unique<HeadlessGame>(dir);
        r->app.start();
        for (int i = 0; i < 33; ++i)
            r->app.frame(FIXED_STEP);
        return r;
    }();
    return *run;
}

void BM_WorldWatchdogCheck(benchmark::State &state) {
    MainScreen &host = *fight().shell.screen();
    for (auto _ : state)
        benchmark::DoNotOptimize(host.world_watchdog_check());
}
BENCHMARK(BM_WorldWatchdogCheck)->Unit(benchmark::kMicrosecond);

// The overlay's own frame: the refresh once a second, the status line every frame.
void BM_PowerSavingOverlayStep(benchmark::State &state) {
    HeadlessGame &run = fight();
    PowerSavingOverlay *overlay = power_saving_overlay::enter(*run.shell.screen());
    for (auto _ : state)
        overlay->step(FIXED_STEP);
    power_saving_overlay::leave(*run.shell.screen());
    run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_PowerSavingOverlayStep)->Unit(benchmark::kMicrosecond);

void BM_FrameWithPowerSaving720x1280(benchmark::State &state) {
    HeadlessGame &run = fight();
    power_saving_overlay::enter(*run.shell.screen());
    run.app.painter().set_full_redraws(true);
    for (auto _ : state)
        run.app.frame(FIXED_STEP);
    run.app.painter().set_full_redraws(false);
    power_saving_overlay::leave(*run.shell.screen());
    run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_FrameWithPowerSaving720x1280)->Unit(benchmark::kMillisecond);

} // namespace
