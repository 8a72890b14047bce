// The pack kit's developer scene (five price buttons, four offer tiles and the pouch window on its
// canvas, the pulses and shines moving) drawn as a whole frame on the software renderer at 720 by
// 1280 over the game screen; and the build of one pouch window.
#include "debug/shop_kit_scene.h"
#include "engine/app.h"
#include "game/game_state.h"
#include "screens/shop/shop_packs.h"
#include "shell/main_screen.h"

#include "headless_game.h"

#include <benchmark/benchmark.h>

namespace {

HeadlessGame &shop_kit_game() {
    static std::unique_ptr<HeadlessGame> game = [] {
        auto g = headless_game::playing_at("shop_kit", 40, 12);
        MainScreen &host = *g->shell.screen();
        shop_kit_scene::seed(*host.game());
        shop_kit_scene::show(host);
        for (int i = 0; i < 8; ++i)
            g->app.frame(FIXED_STEP);
        return g;
    }();
    return *game;
}

void BM_ShopKitSceneFrame(benchmark::State &state) {
    HeadlessGame &run = shop_kit_game();
    headless_game::SoftwareFrames software(run.app.tree());
    if (!software.backend()) {
        state.SkipWithError("no software renderer");
        return;
    }
    for (auto _ : state)
        run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_ShopKitSceneFrame)->Unit(benchmark::kMillisecond);

void BM_ShopKitPouchWindowBuild(benchmark::State &state) {
    HeadlessGame &run = shop_kit_game();
    MainScreen &host = *run.shell.screen();
    const Dict pouch{{"id", "funds_short"},
                     {"name", "Diamond Pouch"},
                     {"free", true},
                     {"max_buy", 1},
                     {"rewards", List{Dict{{"type", "diamond"}, {"amount", 1200}}}}};
    for (auto _ : state) {
        VBoxContainer *box = host._modal("Diamond Pouch");
        benchmark::DoNotOptimize(shop_packs::_pouch_window(host, pouch, *box));
        state.PauseTiming();
        host._close_modal();
        run.app.frame(FIXED_STEP);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShopKitPouchWindowBuild)->Unit(benchmark::kMillisecond);

} // namespace
