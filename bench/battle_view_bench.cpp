// The battle view's share of a frame, with twelve enemies on the lane: the snapshot built from the
// game state together with the view's per-frame handler, the view taking a snapshot, and one whole
// draw pass on the software renderer at 720 by 1280 and 1080 by 1920 pixels. Then a busy pass (a
// region boss among the enemies, its telegraph winding up and a full load of sparks) recorded and
// on the software renderer, the backdrop planes repainted after a layout change, and the sky made
// for a lane 189 units down.
#include "dummy_video.h"
#include "engine/app.h"
#include "engine/render_backend.h"
#include "engine/tree.h"
#include "presentation/battle_view.h"
#include "support/combat_content.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A fight of twelve living enemies spread along the lane; in a busy one the last is the region's
// boss, winding up an attack.
struct Fight {
    test_support::CombatGame game;
    SnapshotScene scene;
    explicit Fight(bool busy = false) {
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
        if (busy) {
            Enemy &boss = g.combat.enemies.back();
            boss.id = "boss_a";
            boss.name = "Bell Warden";
            boss.boss = true;
            boss.region_boss = true;
            boss.terminal = true;
            boss.hp = 25.0;
            g.combat.boss_telegraph.active = true;
            g.combat.boss_telegraph.boss_id = "boss_a";
            g.combat.boss_telegraph.duration = 2.0;
            g.combat.boss_telegraph.remaining = 1.0;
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
    FixedPlatform platform;
    explicit Scene(Vec2i pixels, bool busy = false) : fight(busy) {
        // The screen the canvas is stretched onto, as a running game reports it.
        platform.pixels = pixels;
        platform.view = view_size_for(pixels);
        tree.set_platform(&platform);
        const Vec2 canvas = platform.view;
        view = tree.root().make_child<BattleView>();
        view->set_size(canvas);
        view->set_world(&fight.game.g(), fight.game.data.get());
        view->set_snapshot(fight.snapshot());
        for (int i = 0; i < 30; ++i)
            view->_frame(1.0 / 60.0);
    }
};

void BM_SnapshotBuildAndFrameHandler(benchmark::State &state) {
    Scene s({720, 1280});
    for (auto _ : state) {
        BattleSnapshot snapshot = s.fight.snapshot();
        benchmark::DoNotOptimize(snapshot);
        s.view->_frame(1.0 / 60.0);
    }
}
BENCHMARK(BM_SnapshotBuildAndFrameHandler)->Unit(benchmark::kMicrosecond);

void BM_SetSnapshot(benchmark::State &state) {
    Scene s({720, 1280});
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
    Scene s(pixels);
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

// The busy pass, its sparks topped up to the limit before each pass.
void busy_pass(benchmark::State &state, RenderBackend &backend, const Transform2D &view, Scene &s) {
    for (auto _ : state) {
        s.view->_frame(1.0 / 60.0);
        s.view->_add_sparks({180.0f, 300.0f}, BattleView::FIRE, int(BattleView::MAX_SPARKS));
        s.view->queue_redraw();
        backend.begin_frame(BLACK);
        render_canvas(s.tree.root(), backend, view);
        backend.end_frame();
    }
    state.counters["draw_calls"] = backend.stats().draw_calls;
}

void BM_BusyDrawPassRecorded(benchmark::State &state) {
    const Vec2i pixels{1080, 1920};
    Scene s(pixels, true);
    RecordingBackend backend(pixels);
    const float stretch = float(stretch_scale_for(pixels));
    busy_pass(state, backend, Transform2D::scaling({stretch, stretch}), s);
}
BENCHMARK(BM_BusyDrawPassRecorded)->Unit(benchmark::kMillisecond);

void BM_BusyDrawPassSoftware(benchmark::State &state) {
    dummy_video();
    const Vec2i pixels{1080, 1920};
    auto backend = SdlRenderBackend::software(pixels.x, pixels.y);
    if (!backend) {
        state.SkipWithError("no software renderer");
        return;
    }
    Scene s(pixels, true);
    const float stretch = float(stretch_scale_for(pixels));
    busy_pass(state, *backend, Transform2D::scaling({stretch, stretch}), s);
}
BENCHMARK(BM_BusyDrawPassSoftware)->Unit(benchmark::kMillisecond);

// A layout change (the view one unit taller or shorter) and the planes it repaints.
void BM_PlaneRepaintAfterLayout(benchmark::State &state) {
    Scene s({720, 1280});
    BattleView &v = *s.view;
    const Vec2 size = v.size();
    bool taller = false;
    for (auto _ : state) {
        taller = !taller;
        v.set_size(size + Vec2(0.0f, taller ? 1.0f : 0.0f));
        for (CachedBackdrop *plane :
             {v.backdrop(), v.floor_backdrop(), v.decor_backdrop(), v.ambient_backdrop()})
            plane->update_draw_list();
    }
}
BENCHMARK(BM_PlaneRepaintAfterLayout)->Unit(benchmark::kMicrosecond);

void BM_AtmosphereTexture189(benchmark::State &state) {
    Scene s({720, 1280});
    for (auto _ : state) {
        TextureRef sky = s.view->_make_atmosphere_texture(189);
        benchmark::DoNotOptimize(sky);
    }
}
BENCHMARK(BM_AtmosphereTexture189)->Unit(benchmark::kMillisecond);

} // namespace
