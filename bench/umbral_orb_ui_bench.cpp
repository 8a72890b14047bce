// The Umbral Orb window: whole frames with 60 new pieces in its grid, fully redrawn on the software
// renderer at 720 by 1280, and one rebuild of the window (`show`) laid out.
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/game_state.h"
#include "relics/umbral_orb.h"
#include "relics/umbral_pieces.h"
#include "screens/relics/umbral_orb_ui.h"
#include "shell/shell.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace ui = umbral_orb_ui;
namespace uo = umbral_orb;

// The sample's orb with its pending list filled to the cap with pieces that never stack.
HeadlessGame &orb_run() {
    static std::unique_ptr<HeadlessGame> run = [] {
        auto made = headless_game::fighting_on("umbral_orb", 1);
        MainScreen &host = *made->shell.screen();
        ui::_sample(host);
        GameState &game = *host.game();
        const uo::Content &c = uo::doc(game);
        List pending;
        for (int64_t i = 0; i < uo::PENDING_CAP; ++i)
            pending.emplace_back(uo::to_json(uo::Piece{
                c.types[size_t(i) % c.types.size()].id, i % uo::GRADES, 24, 10.0 + double(i), {}, 0}));
        game.state().rec_mut(uo::KEY)["pending"] = std::move(pending);
        return made;
    }();
    return *run;
}

void BM_WindowFrame60Pending720x1280(benchmark::State &state) {
    HeadlessGame &run = orb_run();
    MainScreen &host = *run.shell.screen();
    ui::show(host);
    for (int i = 0; i < 8; ++i)
        run.app.frame(FIXED_STEP);
    headless_game::page_frames(state, run, {}, {}, 1 << 30);
    host._close_modal();
    run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_WindowFrame60Pending720x1280)->Unit(benchmark::kMillisecond);

// What every action ends in: the window built again from the record and laid out.
void BM_ShowRebuild(benchmark::State &state) {
    HeadlessGame &run = orb_run();
    MainScreen &host = *run.shell.screen();
    for (auto _ : state) {
        ui::show(host);
        if (UiContext *u = host.ui())
            u->run_layout();
    }
    host._close_modal();
    run.app.frame(FIXED_STEP);
}
BENCHMARK(BM_ShowRebuild)->Unit(benchmark::kMillisecond);

} // namespace
