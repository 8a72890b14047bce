// The companions beside the hero over the shipped documents and artgen's art: one party step and
// paint with four members into a draw list, the worn actor through a warm cache and a cold one, and
// the whole battle page frame with four companions, fully redrawn on the software renderer at 720
// by 1280.
#include "base/clock.h"
#include "base/files.h"
#include "companions/witness_support.h"
#include "dummy_video.h"
#include "engine/app.h"
#include "engine/render_backend.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "game/game_state.h"
#include "headless_game.h"
#include "packed_view.h"
#include "presentation/reed_archer_battle_view.h"
#include "support/combat_content.h"

#include <benchmark/benchmark.h>

namespace {

// Makes the view's canvas pointer public, so a benchmark can aim the painting at its own draw list
// without a whole frame.
class Probe : public ReedArcherBattleView {
public:
    using BattleView::_canvas;
};

// Takes the bare state record, not a `GameState`, so it serves both the live scene and the
// callback that prepares a new save. It does no recalculation.
void join_all(Dict &state) {
    state["oath_companions"] = Dict{{"owned", true}, {"rank", 1}};
    Dict members;
    for (const char *id : {"veyra", "neral", "sera"})
        members[id] = Dict{{"joined", true}, {"tracks", Dict{}}};
    state[witness_support::KEY] = Dict{{"version", 1}, {"revision", 1}, {"members", std::move(members)}};
}

// A battle view over a fixture game. The companions are joined before the view receives the world
// and the snapshot, so its first frame already sees them.
struct Scene : PackedView<Probe> {
    test_support::CombatGame game;
    Scene() {
        GameState &g = game.g();
        g.begin_stage(1);
        join_all(g.state().edit());
        open({720, 1280});
        view->set_world(&g, game.data.get());
        view->set_snapshot(battle_snapshot::build(g, SnapshotScene{}));
        // Thirty frames at 1/60 s give the view half a second of game time to set itself up before
        // anything is measured.
        for (int i = 0; i < 30; ++i)
            view->_frame(1.0 / 60.0);
    }
};

void BM_CompanionPartyStepPaintFourMembers(benchmark::State &state) {
    Scene s;
    CompanionPartyView &party = s.view->companion_party;
    if (!party.ready) {
        state.SkipWithError("the party view is not ready");
        return;
    }
    DrawList list;
    for (auto _ : state) {
        party.step(*s.view, 1.0 / 60.0);
        // The list is reused across iterations; without the clear it would grow with each one and
        // the paint would get steadily dearer.
        list.clear();
        Canvas canvas(list);
        s.view->_canvas = &canvas;
        party.paint(*s.view);
        party.paint_shots(*s.view);
        // The canvas lives for one iteration only, so the view must let go of its address before
        // the scope ends.
        s.view->_canvas = nullptr;
    }
    state.counters["members"] = double(party.figures().size());
}
BENCHMARK(BM_CompanionPartyStepPaintFourMembers)->Unit(benchmark::kMicrosecond);

// Arg 1 keeps the game number at 1, so after the first call the same key is asked again. Arg 0
// raises it before each call, giving 2, 3, 4 and so on, so no key repeats.
void BM_CompanionWornActor(benchmark::State &state) {
    Scene s;
    CompanionPartyView &party = s.view->companion_party;
    const Dict &saved = s.game.g().state();
    const bool warm = state.range(0) == 1;
    uint64_t game = 1;
    for (auto _ : state) {
        // A cold cache: every call sees another game.
        if (!warm)
            ++game;
        benchmark::DoNotOptimize(party.cached_worn_actor(game, saved, "neral", 1.0));
    }
    state.SetLabel(warm ? "warm" : "cold");
}
BENCHMARK(BM_CompanionWornActor)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_CompanionBattlePageFrame720x1280(benchmark::State &state) {
    // The library may call this function several times while it settles the iteration count.
    // Static storage lets those calls share one save and one running fight.
    static const std::string dir = headless_game::new_game_save("companion_page", join_all);
    static std::unique_ptr<HeadlessGame> run = headless_game::in_boss_fight(dir);
    headless_game::keep_boss(*run);
    run->app.painter().set_full_redraws(true);
    const auto *view = dynamic_cast<const AtlasBattleView *>(run->shell.screen()->battle_view());
    int64_t n = 0;
    double members = 0.0;
    for (auto _ : state) {
        run->app.frame(FIXED_STEP);
        members += view ? double(view->companion_party.figures().size()) : 0.0;
        // The boss is renewed every 120 frames with the clock stopped, so the fight goes on
        // without the upkeep counting as frame time.
        if (++n % 120 == 0) {
            state.PauseTiming();
            headless_game::keep_boss(*run);
            state.ResumeTiming();
        }
    }
    // The run outlives this call, so the painter is put back to its partial redraws.
    run->app.painter().set_full_redraws(false);
    // An average over the frames, not the last count: four members in 90 of 120 frames would show
    // as 3. The floor of 1 avoids dividing by zero.
    state.counters["members"] = members / double(std::max<int64_t>(1, n));
}
BENCHMARK(BM_CompanionBattlePageFrame720x1280)->Unit(benchmark::kMillisecond);

} // namespace
