// Frames of the connection's screens over the battle page, headless on the software renderer at 720
// by 1280 with every frame redrawn whole: the online gate in "reconnecting" (the dim and its card
// over the paused fight) and the WHAT'S NEW popup with the shipped notes open.
#include "cloud/app_version.h"
#include "engine/app.h"
#include "save/patch_notes.h"
#include "screens/cloud/online_gate_ui.h"
#include "screens/shop/patch_notes_ui.h"
#include "shell/shell.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// A game whose notes for this version were seen already, so nothing opens by itself meanwhile.
HeadlessGame &played(const char *name) {
    dummy_video();
    const std::string dir = headless_game::new_game_save(
        name, [](Dict &state) { state[patch_notes::KEY] = std::string(app_version::NAME); });
    auto *r = new HeadlessGame(dir);
    r->app.start();
    for (int i = 0; i < 30; ++i)
        r->app.frame(FIXED_STEP);
    return *r;
}

void frames(benchmark::State &state, HeadlessGame &run) {
    run.app.painter().set_full_redraws(true);
    for (auto _ : state)
        run.app.frame(FIXED_STEP);
    run.app.painter().set_full_redraws(false);
}

void BM_OnlineGateOverTheBattlePage(benchmark::State &state) {
    static HeadlessGame &run = []() -> HeadlessGame & {
        HeadlessGame &r = played("online_gate");
        MainScreen &screen = *r.shell.screen();
        auto *gate = screen.add(std::make_unique<online_gate_ui::OnlineGate>(screen));
        gate->fields = {true, true, true, "", false};
        gate->show_mode("reconnecting");
        for (int i = 0; i < 10; ++i)
            r.app.frame(FIXED_STEP);
        return r;
    }();
    if (!run.shell.screen()->find(online_gate_ui::NODE_NAME))
        return state.SkipWithError("no gate");
    frames(state, run);
}
BENCHMARK(BM_OnlineGateOverTheBattlePage)->Unit(benchmark::kMillisecond);

void BM_PatchNotesPopupOverTheBattlePage(benchmark::State &state) {
    static HeadlessGame &run = []() -> HeadlessGame & {
        HeadlessGame &r = played("patch_notes");
        MainScreen &screen = *r.shell.screen();
        patch_notes_ui::show(screen, "", true);
        for (int i = 0; i < 10; ++i)
            r.app.frame(FIXED_STEP);
        return r;
    }();
    if (!run.shell.screen()->find(patch_notes_ui::WINDOW))
        return state.SkipWithError("no popup");
    frames(state, run);
}
BENCHMARK(BM_PatchNotesPopupOverTheBattlePage)->Unit(benchmark::kMillisecond);

} // namespace
