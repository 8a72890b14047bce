// The sprite-atlas battle view drawing from sheets: the per-frame handler with twelve enemies on the
// lane, each with a forced attack, a hurt timer and an action clock running, and the hero hurt and
// a minion attack and a boss banner going (five of the view's own timed cues); one whole pass of the
// twelve drawn from their sheets on the software renderer at 1080 by 1920; and `_sample` of a
// cross-fading clip.
#include "base/clock.h"
#include "base/files.h"
#include "dummy_video.h"
#include "engine/app.h"
#include "engine/render_backend.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "lane_enemies.h"
#include "presentation/actor_manifest.h"
#include "presentation/atlas_battle_view.h"
#include "support/combat_content.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

const char *const NAMES[] = {"arel",     "ira",     "skeleton", "hound",
                             "guardian", "acolyte", "wraith",   "bell_devourer"};

// A packaged root with a six-clip sheet per actor (solid cells), in a scratch folder.
struct SheetPack {
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("dravik_atlas_bench_" + std::to_string(::getpid()));
    std::unique_ptr<PackFileSystem> pack;
    ManualClock clock;
    std::unique_ptr<ResourceCache> cache;
    // The actor manifest of the sheets, for the scene's tree.
    Dict manifest;
    SheetPack() {
        std::filesystem::create_directories(root / "assets/presentation/actors");
        Dict actors;
        for (const char *name : NAMES) {
            Image sheet(48 * 4, 64 * 6);
            for (int r = 0; r < 6; ++r)
                for (int f = 0; f < 4; ++f)
                    sheet.fill_rect(Rect2i{48 * f + 8, 64 * r + 6, 32, 52},
                                    Color::bytes(40 * f, 30 * r, 180));
            const std::string file = std::string("assets/presentation/actors/") + name + ".png";
            sheet.save_png((root / file).string());
            Dict clips;
            int row = 0;
            for (const char *clip : {"idle", "move", "attack", "cast", "hurt", "death"})
                clips[clip] = Dict{{"row", row++}, {"count", 4}, {"fps", 8}, {"loop", true}};
            actors[name] =
                Dict{{"file", file}, {"cell", List{48, 64}}, {"pivot", List{24, 58}}, {"animations", clips}};
        }
        manifest = Dict{{"actors", actors}};
        pack = std::make_unique<PackFileSystem>(root.string());
        cache = std::make_unique<ResourceCache>(*pack, clock);
    }
    ~SheetPack() { std::filesystem::remove_all(root); }
};

class Probe : public AtlasBattleView {
public:
    using AtlasBattleView::_boss_reveal_age;
    using AtlasBattleView::_forced_enemy_actions;
    using AtlasBattleView::_hurt_timers;
    using AtlasBattleView::_minion_attack_age;
    // The cues a busy frame has running: every enemy attacking and hurt, the hero hurt, the minion
    // striking and the boss banner up.
    void busy() {
        for (int i = 0; i < 12; ++i) {
            const std::string key = "enemy:e" + std::to_string(i);
            _forced_enemy_actions[key] = ForcedAction{0.0, 1e9};
            _hurt_timers[key] = 1e9;
            _actor_age(key, "attack");
        }
        _hurt_timers["hero"] = 1e9;
        _minion_attack_age = 0.0;
        _boss_reveal_age = 0.0;
    }
};

struct Scene {
    SheetPack sheets;
    Tree tree;
    test_support::CombatGame game;
    FixedPlatform platform;
    Probe *view = nullptr;
    explicit Scene(Vec2i pixels) {
        GameState &g = game.g();
        g.begin_stage(1);
        line_up_enemies(g, true);
        platform.pixels = pixels;
        platform.view = view_size_for(pixels);
        tree.set_platform(&platform);
        tree.set_service<ResourceCache>(sheets.cache.get());
        actor_manifest::put(tree, sheets.manifest);
        view = tree.root().make_child<Probe>();
        view->set_size(platform.view);
        view->set_world(&g, game.data.get());
        SnapshotScene scene;
        scene.arena_rect = SnapshotRect{0, 64, double(platform.view.x), double(platform.view.y) * 0.7};
        view->set_snapshot(battle_snapshot::build(g, scene));
        for (int i = 0; i < 30; ++i)
            view->_frame(1.0 / 60.0);
    }
    ~Scene() { tree.set_service<ResourceCache>(nullptr); }
};

void BM_AtlasFrameHandlerTwelveEnemies(benchmark::State &state) {
    Scene s({720, 1280});
    s.view->busy();
    for (auto _ : state)
        s.view->_frame(1.0 / 60.0);
}
BENCHMARK(BM_AtlasFrameHandlerTwelveEnemies)->Unit(benchmark::kMicrosecond);

void BM_AtlasSpriteDrawPassSoftware(benchmark::State &state) {
    dummy_video();
    const Vec2i pixels{int(state.range(0)), int(state.range(1))};
    auto backend = SdlRenderBackend::software(pixels.x, pixels.y);
    if (!backend) {
        state.SkipWithError("no software renderer");
        return;
    }
    Scene s(pixels);
    s.view->busy();
    const float stretch = float(stretch_scale_for(pixels));
    const Transform2D view = Transform2D::scaling({stretch, stretch});
    for (auto _ : state) {
        s.view->_frame(1.0 / 60.0);
        s.view->queue_redraw();
        backend->begin_frame(BLACK);
        render_canvas(s.tree.root(), *backend, view);
        backend->end_frame();
    }
    state.counters["sprites"] =
        double(s.view->raster_draws()) / double(std::max<int64_t>(1, state.iterations()));
    state.counters["draw_calls"] = backend->stats().draw_calls;
}
BENCHMARK(BM_AtlasSpriteDrawPassSoftware)
    ->Args({720, 1280})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond);

void BM_AtlasSample(benchmark::State &state) {
    Scene s({720, 1280});
    double age = 0.0;
    for (auto _ : state) {
        age += 0.013;
        benchmark::DoNotOptimize(s.view->_sample("skeleton", "idle", age));
    }
}
BENCHMARK(BM_AtlasSample)->Unit(benchmark::kNanosecond);

} // namespace
