// The battle view's share of a frame, with twelve enemies on the lane: the snapshot built from the
// game state together with the view's per-frame handler, the view taking a snapshot, and one whole
// draw pass (recorded and put on the software renderer) at 720 by 1280 and 1080 by 1920 pixels.
#include "dummy_video.h"
#include "engine/app.h"
#include "engine/render_backend.h"
#include "engine/tree.h"
#include "presentation/battle_view.h"
#include "support/combat_content.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A fight of twelve living enemies spread along the lane.
struct Fight {
    test_support::CombatGame game;
    SnapshotScene scene;
    Fight() {
        GameState &g = game.g();
        g.begin_stage(1);
        g.combat.enemies.clear();
        for (int i = 0; i < 12; ++i) {
            Enemy e;
            e.uid = "e" + std::to_string(i);
            e.id = i % 3 ? "enemy_01" : "enemy_03";
            e.name = "Skeleton";
            e.hp = 50.0 + i;
            e.max_hp = 100.0;
            e.position = {150.0 + 14.0 * i, 160.0};
            e.visual_id = "skeleton";
            g.combat.enemies.push_back(e);
        }
        scene.arena_rect = SnapshotRect{0, 64, 720, 1000};
        scene.reference_arena_rect = scene.arena_rect;
    }
    BattleSnapshot snapshot() { return battle_snapshot::build(game.g(), scene); }
};

// The battle view over the whole canvas of a phone screen, fed with the fight.
struct Scene {
    Tree tree;
    Fight fight;
    BattleView *view = nullptr;
    explicit Scene(Vec2 canvas) {
        view = tree.root().make_child<BattleView>();
        view->set_size(canvas);
        view->set_world(&fight.game.g(), fight.game.data.get());
        view->set_snapshot(fight.snapshot());
        for (int i = 0; i < 30; ++i)
            view->_frame(1.0 / 60.0);
    }
};

void BM_SnapshotBuildAndFrameHandler(benchmark::State &state) {
    Scene s(view_size_for({720, 1280}));
    for (auto _ : state) {
        BattleSnapshot snapshot = s.fight.snapshot();
        benchmark::DoNotOptimize(snapshot);
        s.view->_frame(1.0 / 60.0);
    }
}
BENCHMARK(BM_SnapshotBuildAndFrameHandler)->Unit(benchmark::kMicrosecond);

void BM_SetSnapshot(benchmark::State &state) {
    Scene s(view_size_for({720, 1280}));
    const BattleSnapshot snapshot = s.fight.snapshot();
    for (auto _ : state) {
        BattleSnapshot copy = snapshot;
        s.view->set_snapshot(std::move(copy));
    }
}
BENCHMARK(BM_SetSnapshot)->Unit(benchmark::kMicrosecond);

// A pass as a running game draws it: the view repaints, and the frame is drawn whole.
void BM_DrawPass(benchmark::State &state) {
    dummy_video();
    const Vec2i pixels{int(state.range(0)), int(state.range(1))};
    auto backend = SdlRenderBackend::software(pixels.x, pixels.y);
    if (!backend) {
        state.SkipWithError("no software renderer");
        return;
    }
    Scene s(view_size_for(pixels));
    const float stretch = float(stretch_scale_for(pixels));
    const Transform2D view = Transform2D::scaling({stretch, stretch});
    for (auto _ : state) {
        s.view->_frame(1.0 / 60.0);
        s.view->queue_redraw();
        backend->begin_frame(BLACK);
        render_canvas(s.tree.root(), *backend, view);
        backend->end_frame();
    }
    state.counters["draw_calls"] = backend->stats().draw_calls;
}
BENCHMARK(BM_DrawPass)->Args({720, 1280})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

} // namespace
