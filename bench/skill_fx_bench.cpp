// The catalogue skill effects with the shipped effects file and artgen's art: `want` with the same
// equipped set (the cheap compare of every snapshot), `tick` with the caps full (28 impacts and 12
// hits), the four draw passes recorded and drawn on the software renderer at 1080 by 1920, and the
// whole battle page frame during a cast on the software renderer at 720 by 1280, fully redrawn.
#include "base/clock.h"
#include "base/files.h"
#include "dummy_video.h"
#include "engine/render_backend.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "headless_game.h"
#include "packed_view.h"
#include "presentation/atlas_battle_view.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Measures the skill effects of a battle view as bookkeeping, as recorded draw commands and as
// pixels from the software renderer, then a whole game frame around them. `Scene` prepares a view
// of its own, casts and hits until both caps are reached and keeps the outcome in `full`; the
// benchmarks built on it skip with `why()` when that failed. `passes` draws through the view's
// `_canvas`, which `Probe` makes reachable. The last benchmark takes a running game instead and
// tops up its impacts through a callback.
class Probe : public AtlasBattleView {
public:
    using AtlasBattleView::_canvas;
};

// `fill` casts the first four in turn at six enemies each, and `skill_s23` separately without
// targets, so the order here decides which skills the impacts come from.
const std::vector<std::string> EQUIPPED = {"skill_s01", "skill_s11", "skill_s07", "skill_s13", "skill_s23"};

// With n = 6 the targets are e0 to e5 at x 150 to 220, the same uids and places `Scene` gives its
// enemies; with n = 0 the cast has no target. The serial becomes part of the action uid, so
// callers pass a new one per cast.
SkillEvent cast_at(const std::string &id, int n, int serial) {
    SkillEvent cast;
    cast.id = id;
    cast.skill_action_uid = "skill_" + std::to_string(serial);
    cast.element = "water";
    for (int i = 0; i < n; ++i) {
        Enemy e;
        e.uid = "e" + std::to_string(i);
        e.position = Point{150.0 + 14.0 * i, 160.0};
        cast.targets.push_back(std::move(e));
    }
    return cast;
}

// A view over the build's packaged root with 28 impacts, 12 hits, an aura and the buff auras up.
struct Scene : PackedView<Probe> {
    // Shared by casts and hits and raised with each, so no two events of one scene carry the same
    // number in their uid.
    int serial = 0;
    explicit Scene(Vec2i pixels) {
        open(pixels);
        BattleSnapshot s;
        s.fill_viewport = true;
        s.hero.hp = s.hero.max_hp = 100.0;
        s.hero.position = Point{90.0, 160.0};
        s.hero_buffs = {"evade", "attack", "attack_speed"};
        for (int i = 0; i < 6; ++i) {
            SnapshotEnemy e;
            e.enemy.uid = "e" + std::to_string(i);
            e.enemy.id = "enemy_01";
            e.enemy.hp = e.enemy.max_hp = 10.0;
            e.enemy.position = {150.0 + 14.0 * i, 160.0};
            s.enemies.push_back(e);
        }
        view->set_snapshot(s);
        view->skill_fx.want(EQUIPPED);
        fill();
        // Every impact started, none yet run out.
        view->skill_fx.tick(0.23);
        // Topped up once more after the tick; the benchmarks check the result of this second fill,
        // while that of the first is dropped.
        full = fill();
    }
    bool full = false;
    std::string why() const {
        return "the skill effects are off in the packaged root (ready " +
               std::to_string(view->skill_fx.ready) + ", " + std::to_string(view->skill_fx.impacts().size()) +
               " impacts, " + std::to_string(view->skill_fx.hits().size()) + " hits)";
    }
    // False when the effects are off, or take no cast or hit.
    bool fill() {
        CatalogueSkillFx &fx = view->skill_fx;
        // The limit of 64 tries ends the loop when casts add nothing, as with the effects off; the
        // comparison at the end then returns false.
        for (int i = 0; i < 64 && fx.impacts().size() < CatalogueSkillFx::MAX_IMPACTS; ++i) {
            const std::string &id = EQUIPPED[size_t(serial % 4)];
            fx.cast(*view, cast_at(id, 6, serial++));
        }
        fx.cast(*view, cast_at("skill_s23", 0, serial++));
        for (int i = 0; i < 64 && fx.hits().size() < CatalogueSkillFx::MAX_HITS; ++i) {
            HitEvent hit;
            hit.amount = 1.0;
            hit.normal_action_uid = "n" + std::to_string(serial++);
            hit.target_uid = "e1";
            // The place of e1: 150 + 14 * 1 = 164.
            hit.position = Point{164.0, 160.0};
            fx.hit(*view, hit);
        }
        return fx.impacts().size() == CatalogueSkillFx::MAX_IMPACTS &&
               fx.hits().size() == CatalogueSkillFx::MAX_HITS;
    }
    // The passes of `mask`: 1 the buff auras, 2 the world, 4 the glow, 8 the screen.
    void passes(Canvas &canvas, int mask = 15) {
        CatalogueSkillFx &fx = view->skill_fx;
        // The canvas is only borrowed: the pointer is set for these passes and cleared at the end,
        // because the caller's canvas lives for a single iteration.
        view->_canvas = &canvas;
        // The first three passes draw in view coordinates, scaled and moved to pixels by this
        // transform. It is reset before the screen pass, which would otherwise be scaled and
        // shifted too.
        canvas.set_transform(
            Transform2D::make(view->origin(), 0.0f, Vec2(float(view->scale()), float(view->scale()))));
        // Each bit is tested on its own, so masks add up: 15 runs all four passes, 5 only the
        // auras and the glow.
        if (mask & 1)
            view->_draw_hero_backdrop(
                view->_render_position("hero", view->_hero_position(view->snapshot().hero)),
                view->snapshot().hero);
        if (mask & 2)
            fx.draw_world(*view);
        if (mask & 4)
            fx.draw_glow(*view, canvas);
        canvas.reset_transform();
        if (mask & 8)
            fx.draw_screen(*view, view->flash_band());
        view->_canvas = nullptr;
    }
};

void BM_SkillFxWantSameSet(benchmark::State &state) {
    Scene s({720, 1280});
    if (!s.full) {
        state.SkipWithError(s.why().c_str());
        return;
    }
    for (auto _ : state)
        s.view->skill_fx.want(EQUIPPED);
}
BENCHMARK(BM_SkillFxWantSameSet)->Unit(benchmark::kMicrosecond);

void BM_SkillFxTickFull(benchmark::State &state) {
    Scene s({720, 1280});
    if (!s.full) {
        state.SkipWithError(s.why().c_str());
        return;
    }
    int64_t n = 0;
    for (auto _ : state) {
        // A step this small hardly ages the effects: the 4096 ticks between two refills add up to
        // about 0.004 s of effect time, so the load stays close to the caps. The refill itself is
        // not timed.
        s.view->skill_fx.tick(1e-6);
        if (++n % 4096 == 0) {
            state.PauseTiming();
            s.fill();
            state.ResumeTiming();
        }
    }
    state.counters["impacts"] = double(s.view->skill_fx.impacts().size());
}
BENCHMARK(BM_SkillFxTickFull)->Unit(benchmark::kMicrosecond);

void BM_SkillFxPassesRecorded(benchmark::State &state) {
    Scene s({1080, 1920});
    if (!s.full) {
        state.SkipWithError(s.why().c_str());
        return;
    }
    DrawList list;
    for (auto _ : state) {
        // Without this the commands of earlier iterations would pile up; with it, the counter
        // below reports the commands of one recording.
        list.clear();
        Canvas canvas(list);
        s.passes(canvas);
        benchmark::DoNotOptimize(list.commands.size());
    }
    state.counters["commands"] = double(list.commands.size());
}
BENCHMARK(BM_SkillFxPassesRecorded)->Unit(benchmark::kMicrosecond);

void BM_SkillFxPassesSoftware1080x1920(benchmark::State &state) {
    dummy_video();
    auto backend = SdlRenderBackend::software(1080, 1920);
    if (!backend) {
        state.SkipWithError("no software renderer");
        return;
    }
    Scene s({1080, 1920});
    if (!s.full) {
        state.SkipWithError(s.why().c_str());
        return;
    }
    DrawList list;
    for (auto _ : state) {
        list.clear();
        Canvas canvas(list);
        // The argument is the pass mask: 15 times the four passes together, 1, 2, 4 and 8 each of
        // them alone.
        s.passes(canvas, int(state.range(0)));
        backend->begin_frame(BLACK);
        // A new replay state per frame, so nothing carries over from the previous replay.
        ReplayState replay_state;
        replay(list, replay_state, *backend);
        backend->end_frame();
    }
}
BENCHMARK(BM_SkillFxPassesSoftware1080x1920)
    ->Arg(15)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond);

// The game's own frame with 28 impacts held in the battle view, fully redrawn.
void BM_BattlePageFrameDuringCast720x1280(benchmark::State &state) {
    // The folder and the game are static because the library may call this function several times
    // while it settles the iteration count; the fight is set up once and then kept.
    static const std::string dir = headless_game::new_game_save("skill_fx_frame");
    static std::unique_ptr<HeadlessGame> run = headless_game::in_boss_fight(dir);
    HeadlessGame &r = *run;
    auto *view = dynamic_cast<AtlasBattleView *>(r.shell.screen()->battle_view());
    if (!view) {
        state.SkipWithError("no atlas battle view");
        return;
    }
    int serial = 0;
    auto refill = [&] {
        // Only missing impacts are replaced, and the 64 tries keep a view that accepts no cast
        // from looping forever.
        for (int i = 0; i < 64 && view->skill_fx.impacts().size() < CatalogueSkillFx::MAX_IMPACTS; ++i)
            view->skill_fx.cast(*view, cast_at("skill_s11", 6, 100000 + serial++));
        return true;
    };
    refill();
    headless_game::page_frames(state, r, {}, refill, 8);
    state.counters["impacts"] = double(view->skill_fx.impacts().size());
    // Effects that are off do not skip this benchmark, so the label tells whether the times
    // include them.
    state.SetLabel(view->skill_fx.ready ? "effects on" : "effects off");
}
BENCHMARK(BM_BattlePageFrameDuringCast720x1280)->Unit(benchmark::kMillisecond);

} // namespace
