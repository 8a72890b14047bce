// The legendary skill visuals with the shipped content file and artgen's art: `want` with the same
// equipped set (every snapshot), one overlay pass with 24 bindings, one of them a blizzard at full
// emission and nine HUD widgets to keep clear of, recorded and drawn on the software renderer at
// 1080 by 1920 (with the blizzard's pieces per frame), and the whole battle page frame with that
// overlay, and with the busiest overlay a fight makes, on the software renderer at 720 by 1280,
// fully redrawn.
#include "base/clock.h"
#include "base/files.h"
#include "dummy_video.h"
#include "engine/control.h"
#include "engine/render_backend.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "headless_game.h"
#include "packed_view.h"
#include "presentation/atlas_battle_view.h"
#include "support/combat_content.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const std::vector<std::string> EQUIPPED = {"skill_23", "skill_01", "skill_11", "skill_25"};

HitEvent skill_hit(const std::string &skill, const std::string &action, const std::string &target, Point at) {
    HitEvent hit;
    hit.skill_id = skill;
    hit.skill_action_uid = action;
    hit.target_uid = target;
    hit.position = at;
    hit.amount = 5.0;
    return hit;
}

// A blizzard field cast from the hero at 90 on the enemies round 190; answers its uid.
std::string cast_field(AtlasBattleView &view, GameState &game, int &serial) {
    const std::string field = "skill_" + std::to_string(serial++);
    game.combat().classic_effects.clear();
    game.combat().classic_effects.push_back(ClassicEffect{
        "skill_23", field, game.combat().stage, game.combat().wave, Point{90, 160}, Point{190, 160}});
    SkillEvent cast;
    cast.id = "skill_23";
    cast.skill_action_uid = field;
    cast.position = Point{90, 160};
    cast.target_position = Point{190, 160};
    view.legend_fx.cast(view, cast);
    return field;
}

// One blizzard field and 23 other bindings on six enemies, the field's storm emitting.
int fill(AtlasBattleView &view, GameState &game, int serial) {
    LegendSkillView &fx = view.legend_fx;
    cast_field(view, game, serial);
    for (int i = 0; i < 64 && fx.bindings().size() < LegendSkillView::BINDINGS_MAX; ++i) {
        const std::string target = "e" + std::to_string(i % 6);
        fx.hit(view,
               skill_hit(i % 2 ? "skill_01" : "skill_23", "skill_" + std::to_string(serial++) + ":snow:1",
                         target, Point{150.0 + 14.0 * (i % 6), 160}));
    }
    return serial;
}

// What a fight shows at its busiest: one blizzard field whose first three pulses struck six
// enemies, and one other cast that struck three of them.
int fill_one_field(AtlasBattleView &view, GameState &game, int serial) {
    LegendSkillView &fx = view.legend_fx;
    const std::string field = cast_field(view, game, serial);
    for (int pulse = 1; pulse <= 3; ++pulse)
        for (int i = 0; i < 6; ++i)
            fx.hit(view, skill_hit("skill_23", field + ":snow:" + std::to_string(pulse),
                                   "e" + std::to_string(i), Point{150.0 + 14.0 * i, 160}));
    const std::string other = "skill_" + std::to_string(serial++);
    for (int i = 0; i < 3; ++i)
        fx.hit(view, skill_hit("skill_01", other, "e" + std::to_string(i), Point{150.0 + 14.0 * i, 160}));
    return serial;
}

struct Scene : PackedView<AtlasBattleView> {
    test_support::CombatGame cg;
    int serial = 0;
    explicit Scene(Vec2i pixels) {
        open(pixels);
        // The nine widgets the storm keeps clear of, spread over the arena's top.
        for (int i = 0; i < 9; ++i) {
            auto *c = tree.root().make_child<Control>(LegendSkillView::HUD_PARTS[i]);
            c->set_position(Vec2(float(20 + (i % 3) * 120), float(40 + (i / 3) * 60)));
            c->set_size(Vec2(90, 36));
        }
        GameState &g = cg.g();
        g.combat().stage = 3;
        g.combat().wave = 1;
        g.combat().elapsed = 2.0;
        g.combat().start_fight();
        g.combat().hero_hp = 100.0;
        BattleSnapshot s;
        s.fill_viewport = true;
        s.stage = 3;
        s.hero.hp = s.hero.max_hp = 100.0;
        s.hero.position = Point{90.0, 160.0};
        g.combat().enemies.clear();
        for (int i = 0; i < 6; ++i) {
            SnapshotEnemy e;
            e.enemy.uid = "e" + std::to_string(i);
            e.enemy.id = "enemy_01";
            e.enemy.hp = e.enemy.max_hp = 10.0;
            e.enemy.position = {150.0 + 14.0 * i, 160.0};
            s.enemies.push_back(e);
            g.combat().enemies.push_back(e.enemy);
        }
        view->set_snapshot(s);
        view->set_world(&g, nullptr);
        view->_frame(0.0);
        view->legend_fx.want(EQUIPPED);
        serial = fill(*view, g, serial);
        // The field a second and a half into its storm, the contacts fresh.
        g.combat().elapsed = 3.5;
        for (auto &b : view->legend_fx.bindings_mut())
            if (!b.blizzard_field())
                b.born = 3.45;
        view->legend_fx.draw(*view);
    }
    bool full() const {
        return view->legend_fx.ready && view->legend_fx.bindings().size() == LegendSkillView::BINDINGS_MAX;
    }
    void record() {
        Control *overlay = view->legend_fx.overlay();
        overlay->queue_redraw();
        overlay->update_draw_list();
    }
};

void BM_LegendWantSameSet(benchmark::State &state) {
    Scene s({720, 1280});
    if (!s.full())
        return state.SkipWithError("the legend visuals are off in the packaged root");
    for (auto _ : state)
        s.view->legend_fx.want(EQUIPPED);
}
BENCHMARK(BM_LegendWantSameSet)->Unit(benchmark::kMicrosecond);

void BM_LegendOverlayRecorded(benchmark::State &state) {
    Scene s({1080, 1920});
    if (!s.full())
        return state.SkipWithError("the legend visuals are off in the packaged root");
    for (auto _ : state)
        s.record();
    state.counters["commands"] = double(s.view->legend_fx.overlay()->draw_list().commands.size());
    state.counters["blizzard_pieces"] = double(s.view->legend_fx.last_blizzard_pieces());
}
BENCHMARK(BM_LegendOverlayRecorded)->Unit(benchmark::kMicrosecond);

void BM_LegendOverlaySoftware1080x1920(benchmark::State &state) {
    dummy_video();
    auto backend = SdlRenderBackend::software(1080, 1920);
    if (!backend)
        return state.SkipWithError("no software renderer");
    Scene s({1080, 1920});
    if (!s.full())
        return state.SkipWithError("the legend visuals are off in the packaged root");
    Control *overlay = s.view->legend_fx.overlay();
    for (auto _ : state) {
        s.record();
        backend->begin_frame(BLACK);
        ReplayState replay_state;
        replay_state.transform = overlay->global_transform();
        replay(overlay->draw_list(), replay_state, *backend);
        backend->end_frame();
    }
    state.counters["blizzard_pieces"] = double(s.view->legend_fx.last_blizzard_pieces());
}
BENCHMARK(BM_LegendOverlaySoftware1080x1920)->Unit(benchmark::kMillisecond);

// The game's own frame, fully redrawn, with the overlay refilled by `filler` every 8 frames: full
// (24 bindings), or the busiest a fight makes (one field and one other cast).
void BM_BattlePageFrameWithLegendOverlay720x1280(benchmark::State &state,
                                                 int (*filler)(AtlasBattleView &, GameState &, int)) {
    static const std::string dir = headless_game::new_game_save("legend_fx_frame");
    static std::unique_ptr<HeadlessGame> run = headless_game::in_boss_fight(dir);
    HeadlessGame &r = *run;
    auto *view = dynamic_cast<AtlasBattleView *>(r.shell.screen()->battle_view());
    if (!view)
        return state.SkipWithError("no atlas battle view");
    GameState &game = *r.shell.screen()->game();
    int serial = 100000;
    view->legend_fx.want(EQUIPPED);
    view->legend_fx.clear();
    serial = filler(*view, game, serial);
    headless_game::page_frames(
        state, r, {},
        [&] {
            view->legend_fx.clear();
            serial = filler(*view, game, serial);
            return true;
        },
        8);
    state.counters["bindings"] = double(view->legend_fx.bindings().size());
    state.SetLabel(view->legend_fx.ready ? "visuals on" : "visuals off");
}
BENCHMARK_CAPTURE(BM_BattlePageFrameWithLegendOverlay720x1280, full, fill)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BattlePageFrameWithLegendOverlay720x1280, one_blizzard, fill_one_field)
    ->Unit(benchmark::kMillisecond);

} // namespace
