// Oath inscriptions over the shipped content on a late-game character at the last promotion rank: the
// inscription hook of one recalculation with all seven lines of the page written and every garb owned,
// and an automatic change of up to 10,000 changes over the seven lines, committed with its save (every
// target can be rolled, so the run ends at its first hit: the counter gives the changes it took), and
// one step of the window's automatic change with its save.
#include "companions/oath_inscriptions.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "support/game_fixture.h"
#include "support/late_game.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct InscribedWorld {
    InscribedWorld() : data(std::make_shared<const ContentDB>(fx.pack)) {
        game = std::make_unique<GameState>(fx.services, data);
        game->rng().set_state(17);
        game->new_game("female", "class_muhurcu");
        test_support::late_game(*game);
        test_support::keep_to_shipped_content(*game);
        test_support::inscribe_combat_page(*game);
    }
    test_support::GameFixture fx;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameState> game;
};

InscribedWorld &world() {
    static InscribedWorld w;
    return w;
}

void BM_InscriptionsOfOneRecalculation(benchmark::State &st) {
    GameState &g = *world().game;
    const HeroStats before = *g.stats();
    for (auto _ : st) {
        HeroStats stats = before;
        oath_inscriptions::apply(stats, g.state(), g.data().get(), g.combat());
        benchmark::DoNotOptimize(stats);
    }
}
BENCHMARK(BM_InscriptionsOfOneRecalculation)->Unit(benchmark::kMicrosecond);

// Every line unlocked and the rarest target, a top-tier xp line (about one line in 550).
void BM_AutoChangeWithItsSave(benchmark::State &st) {
    GameState &g = *world().game;
    double changes = 0;
    for (auto _ : st) {
        st.PauseTiming();
        Dict r = oath_inscriptions::view(g.state());
        r["balance"] = oath_inscriptions::CAP;
        g.state()[oath_inscriptions::KEY] = r;
        st.ResumeTiming();
        const Dict done = oath_inscriptions::auto_change(g, "gold", 5, "xp", oath_inscriptions::AUTO_MAX);
        if (!json::flag(done, "ok")) {
            st.SkipWithError(json::text(done, "message").c_str());
            break;
        }
        changes += double(json::whole(done, "changes"));
        benchmark::DoNotOptimize(done);
        st.PauseTiming();
        // The found line is locked; unlock it so the next run rolls all seven again.
        Dict after = oath_inscriptions::view(g.state());
        for (Value &line : json::rec_mut(after, "pages")["gold"].as_array())
            if (line.is_object())
                line.get_object()["locked"] = false;
        g.state()[oath_inscriptions::KEY] = after;
        st.ResumeTiming();
    }
    st.counters["changes"] = benchmark::Counter(changes, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AutoChangeWithItsSave)->Unit(benchmark::kMillisecond);

// One step of the window's automatic change: a twentieth of a budget of 50 (3 changes) of all seven
// lines, with its save; a run that ended is started again outside the timing.
void BM_AutoRunStepWithItsSave(benchmark::State &st) {
    GameState &g = *world().game;
    Dict r = oath_inscriptions::view(g.state());
    r["balance"] = oath_inscriptions::CAP;
    g.state()[oath_inscriptions::KEY] = r;
    oath_inscriptions::AutoRun run = oath_inscriptions::start_run("xp", 5, "xp", 50);
    for (auto _ : st) {
        oath_inscriptions::run_step(g, run);
        benchmark::DoNotOptimize(run);
        if (!run.active) {
            st.PauseTiming();
            if (!run.message.empty()) {
                st.SkipWithError(run.message.c_str());
                break;
            }
            Dict after = oath_inscriptions::view(g.state());
            for (Value &line : json::rec_mut(after, "pages")["xp"].as_array())
                if (line.is_object())
                    line.get_object()["locked"] = false;
            g.state()[oath_inscriptions::KEY] = after;
            run = oath_inscriptions::start_run("xp", 5, "xp", 50);
            st.ResumeTiming();
        }
    }
}
BENCHMARK(BM_AutoRunStepWithItsSave)->Unit(benchmark::kMillisecond);

} // namespace
