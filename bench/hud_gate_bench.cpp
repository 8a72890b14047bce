// The HUD corner on the phone, headless on the software renderer at 720 by 1280 over a running
// fight with the side icons' drawer open: one build of the host's signature the HUD widgets compare,
// and the whole battle page frame with every HUD widget placed.
#include "base/clock.h"
#include "engine/app.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "shell/main_screen.h"
#include "shell/shell.h"
#include "ui/hud_fold_button.h"
#include "ui/hud_gate.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

HeadlessGame &fight() {
    static const std::string dir = headless_game::new_game_save("hud_gate");
    static std::unique_ptr<HeadlessGame> run = [] {
        dummy_video();
        auto r = std::make_unique<HeadlessGame>(dir);
        r->app.start();
        for (int i = 0; i < 33; ++i)
            r->app.frame(FIXED_STEP);
        if (auto *fold =
                dynamic_cast<HudFoldButton *>(r->shell.screen()->find_child(HudFoldButton::NODE_NAME));
            fold && !hud_gate::more_open(r->shell.screen()->game()->state())) {
            fold->press();
            fold->release();
        }
        for (int i = 0; i < 3; ++i)
            r->app.frame(FIXED_STEP);
        return r;
    }();
    return *run;
}

// A new frame each time, so the signature is built and not taken from the frame's cache.
void BM_HudGateSignatureBuild(benchmark::State &state) {
    MainScreen &host = *fight().shell.screen();
    for (auto _ : state) {
        host.remove_meta(hud_gate::HOST_SIGNATURE_FRAME);
        benchmark::DoNotOptimize(hud_gate::layout_signature(host));
    }
}
BENCHMARK(BM_HudGateSignatureBuild)->Unit(benchmark::kMicrosecond);

void BM_BattleFrameWithTheHudPlaced720x1280(benchmark::State &state) {
    HeadlessGame &run = fight();
    run.app.painter().set_full_redraws(true);
    for (auto _ : state)
        run.app.frame(FIXED_STEP);
    run.app.painter().set_full_redraws(false);
}
BENCHMARK(BM_BattleFrameWithTheHudPlaced720x1280)->Unit(benchmark::kMillisecond);

} // namespace
