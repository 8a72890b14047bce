// The region ambient layers and the cinder moth burn over the build's packaged root: one frame's
// advance and draw of the belfry layer (first region) and of the mire objects layer (second region),
// with and without a frame change; the burn's draw pass with four live burns, recorded; and the
// whole battle page of a running game on a first-region stage with both layers and four burns,
// redrawn whole on the software renderer at 720 by 1280.
#include "base/clock.h"
#include "base/files.h"
#include "combat/combat_events.h"
#include "engine/app.h"
#include "engine/canvas.h"
#include "engine/render_backend.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "presentation/atlas_battle_view.h"
#include "presentation/belfry_ambient_layer.h"
#include "presentation/mire_ambient_objects_layer.h"
#include "shell/shell.h"
#include "support/combat_content.h"

#include "dummy_video.h"
#include "headless_game.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// A view filling a phone's canvas over the packaged root, showing a fight of the combat fixture.
struct AmbientScene {
    PackFileSystem files{DRAVIK_PACK_DIR};
    ManualClock clock;
    ResourceCache cache{files, clock};
    test_support::CombatGame game;
    Tree tree;
    AtlasBattleView *view = nullptr;
    AmbientScene(const std::string &region, int64_t stage, int enemies = 0) {
        tree.set_service<ResourceCache>(&cache);
        GameState &g = game.g();
        g.combat().mode = FightMode::Field;
        g.combat().stage = stage;
        g.combat().wave = 1;
        g.combat().elapsed = 1.0;
        g.combat().enemies.clear();
        BattleSnapshot s;
        s.fill_viewport = true;
        s.stage = stage;
        s.region_id = region;
        s.camera_offset = Point{0.0, 0.0};
        s.hero.hp = s.hero.max_hp = 100.0;
        s.hero.position = Point{90.0, 160.0};
        for (int i = 0; i < enemies; ++i) {
            SnapshotEnemy e;
            e.enemy.uid = "e" + std::to_string(i);
            e.enemy.id = "enemy_01";
            e.enemy.hp = e.enemy.max_hp = 10.0;
            e.enemy.position = Point{150.0 + 25.0 * i, 160.0};
            s.enemies.push_back(e);
            g.combat().enemies.push_back(e.enemy);
        }
        view = tree.root().make_child<AtlasBattleView>();
        view->set_size({720, 1280});
        view->set_world(&g, nullptr);
        view->set_snapshot(s);
        view->_frame(1.0 / 60.0);
    }
    ~AmbientScene() {
        tree.root().remove_child(view).reset();
        tree.set_service<ResourceCache>(nullptr);
    }
};

HitEvent burn(const std::string &plan, const Enemy &target) {
    combat_events::SpiritCut cut;
    cut.amount = 5.0;
    cut.target_uid = target.uid;
    cut.position = target.position;
    cut.element = "fire";
    cut.spirit_id = CindermothProcView::SPIRIT_ID;
    cut.plan_uid = plan;
    return std::get<HitEvent>(combat_events::spirit_hit(cut));
}

template <class Layer> void advance_and_draw(benchmark::State &state, Layer &layer, bool frame_change) {
    // At 8 frames a second, an eighth of a second moves every clock on by a frame.
    const double delta = frame_change ? 0.125 : 0.0;
    int64_t redraws = layer.redraws();
    for (auto _ : state) {
        layer.advance(delta);
        layer.update_draw_list();
    }
    state.counters["redraws_per_frame"] = double(layer.redraws() - redraws) / double(state.iterations());
    state.counters["commands"] = double(layer.draw_list().commands.size());
}

void BM_BelfryAdvanceAndDraw(benchmark::State &state) {
    AmbientScene s("region_01", 3);
    advance_and_draw(state, *s.view->belfry_ambient, state.range(0) != 0);
}
BENCHMARK(BM_BelfryAdvanceAndDraw)->ArgName("frame_change")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MireAdvanceAndDraw(benchmark::State &state) {
    AmbientScene s("region_02", 21);
    advance_and_draw(state, *s.view->mire_ambient_objects, state.range(0) != 0);
}
BENCHMARK(BM_MireAdvanceAndDraw)->ArgName("frame_change")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_CindermothDrawFourBurns(benchmark::State &state) {
    AmbientScene s("region_01", 3, 4);
    CindermothProcView &moth = s.view->cindermoth_proc;
    for (int i = 0; i < 4; ++i)
        moth.hit(*s.view, burn("plan_" + std::to_string(i), s.game.g().combat().enemies[size_t(i)]));
    moth.step(*s.view);
    if (moth.bindings().size() != 4) {
        state.SkipWithError("the burns did not start");
        return;
    }
    DrawList list;
    for (auto _ : state) {
        list.clear();
        Canvas canvas(list);
        moth.draw_into(*s.view, canvas);
        benchmark::DoNotOptimize(list.commands.data());
    }
    state.counters["commands"] = double(list.commands.size());
}
BENCHMARK(BM_CindermothDrawFourBurns)->Unit(benchmark::kMicrosecond);

void BM_BattlePageFrameFirstRegionWithFourBurns720x1280(benchmark::State &state) {
    // Stage 3, a first-region stage whose belfry props stand.
    static const std::unique_ptr<HeadlessGame> fight = headless_game::fighting_on("ambient_layers", 3);
    HeadlessGame &run = *fight;
    GameState &game = *run.shell.screen()->game();
    auto *view = dynamic_cast<AtlasBattleView *>(run.shell.screen()->battle_view());
    if (!view) {
        state.SkipWithError("no atlas view");
        return;
    }
    int64_t plan = 0;
    size_t burns = 0;
    run.app.painter().set_full_redraws(true);
    for (auto _ : state) {
        game.combat().hero_hp = game.combat().hero_max_hp;
        // Four burns stay live: each one that ends is started again on a living enemy.
        for (size_t i = 0; view->cindermoth_proc.bindings().size() < 4 && i < game.combat().enemies.size();
             ++i)
            if (game.combat().enemies[i].alive())
                game.emit_combat(combat_events::spirit_hit(
                    {5.0, game.combat().enemies[i].uid, game.combat().enemies[i].position, "fire",
                     CindermothProcView::SPIRIT_ID, "burn", "bench_" + std::to_string(++plan)}));
        run.app.frame(FIXED_STEP);
        burns += view->cindermoth_proc.bindings().size();
    }
    run.app.painter().set_full_redraws(false);
    state.counters["burns"] = double(burns) / double(state.iterations());
    state.SetLabel("stage " + std::to_string(game.combat().stage) + ", " + view->_side_region +
                   (view->belfry_ambient && view->belfry_ambient->is_visible() ? ", belfry shown" : ""));
}
BENCHMARK(BM_BattlePageFrameFirstRegionWithFourBurns720x1280)->Unit(benchmark::kMillisecond);

} // namespace
