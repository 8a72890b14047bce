// The battle page over a running boss fight, headless on the software renderer at 720 by 1280: the
// page built with its first layout, one HUD refresh, the gauges and veils recorded, and one whole
// frame (the game's own frame: tick, HUD, snapshot and a full redraw), then the frame's picture
// split into the battle view, the HUD over the arena and the dock.
#include "base/clock.h"
#include "base/files.h"
#include "engine/app.h"
#include "engine/canvas_item.h"
#include "engine/render_backend.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "game/content_db.h"
#include "presentation/battle_view.h"
#include "shell/shell.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A game on the battle page whose stage boss (or terminal enemy) is fighting.
HeadlessGame &boss_fight() {
    static const std::string dir = headless_game::new_game_save("battle_page");
    static std::unique_ptr<HeadlessGame> run = headless_game::in_boss_fight(dir);
    headless_game::keep_boss(*run);
    return *run;
}

void BM_BuildBattlePageWithFirstLayout(benchmark::State &state) {
    HeadlessGame &run = boss_fight();
    MainScreen &screen = *run.shell.screen();
    UiContext *ui = screen.ui();
    for (auto _ : state) {
        screen._rebuild_page();
        if (ui)
            ui->run_layout();
        state.PauseTiming();
        run.app.tree().flush_frees();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildBattlePageWithFirstLayout)->Unit(benchmark::kMillisecond);

void BM_HudRefresh(benchmark::State &state) {
    HeadlessGame &run = boss_fight();
    MainScreen &screen = *run.shell.screen();
    for (auto _ : state)
        screen._update_hud();
    state.SetLabel(headless_game::boss_up(run) ? "boss fighting" : "no boss");
}
BENCHMARK(BM_HudRefresh)->Unit(benchmark::kMicrosecond);

// The encounter gauges and every cooldown veil, recorded as the draw pass records them.
void BM_DrawGaugesAndVeils(benchmark::State &state) {
    HeadlessGame &run = boss_fight();
    MainScreen &screen = *run.shell.screen();
    std::vector<CanvasItem *> drawn;
    if (auto *g = dynamic_cast<CanvasItem *>(screen.find("EncounterGauges")))
        drawn.push_back(g);
    if (auto *g = dynamic_cast<CanvasItem *>(screen.find("BattleManaGauge")))
        drawn.push_back(g);
    for (Node *n : run.app.tree().root().find_all("CooldownVeil"))
        if (auto *c = dynamic_cast<CanvasItem *>(n))
            drawn.push_back(c);
    for (auto _ : state)
        for (CanvasItem *c : drawn) {
            c->queue_redraw();
            c->update_draw_list();
        }
    state.counters["widgets"] = double(drawn.size());
}
BENCHMARK(BM_DrawGaugesAndVeils)->Unit(benchmark::kMicrosecond);

void BM_BattlePageFrame720x1280(benchmark::State &state) {
    HeadlessGame &run = boss_fight();
    headless_game::page_frames(state, run);
    state.SetLabel(headless_game::boss_up(run) ? "boss fighting" : "no boss");
}
BENCHMARK(BM_BattlePageFrame720x1280)->Unit(benchmark::kMillisecond);

// One part of the frame's picture drawn alone: 0 the battle view, 1 the HUD over the arena, 2 the
// dock.
void BM_BattlePageFramePart(benchmark::State &state) {
    HeadlessGame &run = boss_fight();
    MainScreen &screen = *run.shell.screen();
    const char *names[] = {"", "CombatArena", "BattleHudDock"};
    Node *part =
        state.range(0) == 0 ? static_cast<Node *>(screen.battle_view()) : screen.find(names[state.range(0)]);
    RenderBackend *backend = run.app.render_backend();
    if (!part || !backend)
        return state.SkipWithError("no such part on this page");
    const Vec2i pixels = backend->size();
    const float stretch = float(stretch_scale_for(pixels));
    Transform2D view = Transform2D::scaling({stretch, stretch});
    if (auto *above = dynamic_cast<CanvasItem *>(part->parent()))
        view = view * above->global_transform();
    for (auto _ : state) {
        backend->begin_frame(BLACK);
        render_canvas(*part, *backend, view);
        backend->end_frame();
    }
    state.SetLabel(state.range(0) == 0 ? "view" : names[state.range(0)]);
}
BENCHMARK(BM_BattlePageFramePart)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
