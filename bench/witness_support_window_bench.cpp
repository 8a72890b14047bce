// The companion support window on the game screen: the whole frame with the window up on INFO and on
// OPTIONS, redrawn in full on the software renderer at 720 × 1280, and one LEVEL UP press as a held
// button repeats it: the level bought and saved, the window rebuilt and the next frame drawn.
#include "companions/companions_v2.h"
#include "debug/support_scene.h"
#include "engine/render_backend.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "headless_game.h"
#include "screens/companions/witness_support_ui.h"
#include "shell/main_screen.h"
#include "shell/shell.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

namespace wu = witness_support_ui;

HeadlessGame &support_window_run() {
    static std::unique_ptr<HeadlessGame> game = headless_game::playing_at("support_window", 40, 30);
    return *game;
}

void support_window_frames(benchmark::State &state, const char *page) {
    HeadlessGame &r = support_window_run();
    MainScreen &host = *r.shell.screen();
    Tree &tree = r.app.tree();
    headless_game::SoftwareFrames frames(tree);
    SdlRenderBackend *backend = frames.backend();
    if (!backend || !host.game())
        return state.SkipWithError("no software renderer or no game");
    support_scene::sample(*host.game());
    wu::show_page(host, "veyra", page);
    tree.step(FIXED_STEP);
    tree.step(FIXED_STEP);
    for (auto _ : state)
        tree.step(FIXED_STEP);
    state.counters["draw_calls"] = backend->stats().draw_calls;
    host._close_modal();
}

void BM_SupportWindowFrameOnInfo(benchmark::State &state) {
    support_window_frames(state, "training");
}
BENCHMARK(BM_SupportWindowFrameOnInfo)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_SupportWindowFrameOnOptions(benchmark::State &state) {
    support_window_frames(state, "options");
}
BENCHMARK(BM_SupportWindowFrameOnOptions)->Unit(benchmark::kMillisecond)->Iterations(300);

// Back to level 0 with wallets that pay every level, outside the timing.
void support_level_up_reset(MainScreen &host) {
    GameState &g = *host.game();
    Dict &s = g.state().edit();
    json::rec_mut(s, "wallets")["hollow_jade"] = 1'000'000'000;
    json::rec_mut(s, "wallets")["galestone"] = 1'000'000'000;
    Dict record = json::rec(s, companions_v2::KEY);
    json::rec_mut(json::rec_mut(record, "levels"), "veyra")["gale_aim"] = 0;
    s[companions_v2::KEY] = record;
    wu::show_page(host, "veyra");
}

void BM_SupportLevelUpStep(benchmark::State &state) {
    HeadlessGame &r = support_window_run();
    MainScreen &host = *r.shell.screen();
    Tree &tree = r.app.tree();
    headless_game::SoftwareFrames frames(tree);
    if (!frames.backend() || !host.game())
        return state.SkipWithError("no software renderer or no game");
    support_scene::sample(*host.game());
    support_level_up_reset(host);
    tree.step(FIXED_STEP);
    for (auto _ : state) {
        auto *button = dynamic_cast<Button *>(host.find("SupportLevelUp_gale_aim"));
        if (!button) {
            state.PauseTiming();
            support_level_up_reset(host);
            tree.step(FIXED_STEP);
            state.ResumeTiming();
            continue;
        }
        button->pressed.emit();
        tree.step(FIXED_STEP);
    }
    state.counters["level"] = double(companions_v2::level_of(host.game()->state(), "veyra", "gale_aim"));
    host._close_modal();
}
BENCHMARK(BM_SupportLevelUpStep)->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace
