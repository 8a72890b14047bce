// The hero's legacy over a game on the shipped content with every relic at the gate: one training
// roll with its commit (snapshot, recalculation, the save deferred so the commit only marks it), and
// the relic bonuses of a draw rules document of 30 relics, each raised by a kept memory and the
// Inheritor's level.
#include "economy/economy_fixture.h"
#include "game/game_state.h"
#include "relics/heros_legacy.h"
#include "shop/proposed_economy.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int RELIC_COUNT = 30;

// The shipped draw rules with 27 more relics, alternating attack and critical damage.
void thirty_relics(fixture::Root &root) {
    Dict &balance = root.doc(std::string(ProposedEconomy::PATH));
    Dict &relic = balance["relic"].as_object();
    List &ids = relic["ids"].as_array();
    Dict &defs = relic["defs"].as_object();
    const Dict cinder = defs["relic_cinder"].as_object(), eye = defs["relic_eye"].as_object();
    for (int i = int(ids.size()); i < RELIC_COUNT; ++i) {
        const std::string id = "relic_bench_" + std::to_string(i);
        ids.emplace_back(id);
        Dict def = i % 2 ? cinder : eye;
        def["name"] = "Bench Relic " + std::to_string(i);
        defs[id] = def;
    }
}

struct LegacyWorld {
    LegacyWorld()
        : economy(false, [](fixture::Root &root) {
              root.files[std::string(heros_legacy::PATH)] =
                  test_support::shipped_document(std::string(heros_legacy::PATH));
              thirty_relics(root);
          }) {
        game = economy.make();
        game->part<ProposedEconomy>().ensure(game->state());
        Dict &relics = json::rec_mut(json::rec_mut(game->state().edit(), ProposedEconomy::KEY), "relics");
        Dict results;
        for (const Value &id : json::list(json::rec(game->part<ProposedEconomy>().rules(), "relic"), "ids")) {
            relics[id.get_string()] = Dict{{"level", 20}, {"xp", 0}, {"copies", 1000}};
            results[id.get_string()] = 25;
        }
        Dict sub = heros_legacy::empty();
        sub["level"] = 5;
        sub["results"] = results;
        sub["rng_state"] = "99";
        game->state()[heros_legacy::KEY] = std::move(sub);
        game->recalculate();
        economy.f->connections.clear();
    }
    economy_test::EconomyGame economy;
    std::unique_ptr<GameState> game;
};

LegacyWorld &legacy_world() {
    static LegacyWorld w;
    return w;
}

void BM_LegacyAttemptWithDeferredCommit(benchmark::State &st) {
    GameState &g = *legacy_world().game;
    g.set_auto_save_enabled(true);
    g.set_defer_saves(true);
    if (!json::flag(heros_legacy::start(g, "relic_cinder"), "ok"))
        st.SkipWithError("no run");
    for (auto _ : st) {
        st.PauseTiming();
        g.state().edit()[heros_legacy::KEY].as_object()["run"].as_object()["training"] = 5;
        st.ResumeTiming();
        const Dict r = heros_legacy::attempt(g, "training");
        if (!json::flag(r, "ok"))
            st.SkipWithError(json::text(r, "message").c_str());
        benchmark::DoNotOptimize(r);
    }
    heros_legacy::settle(g, false);
}
BENCHMARK(BM_LegacyAttemptWithDeferredCommit)->Unit(benchmark::kMicrosecond);

void BM_RelicBonusesThirtyRelics(benchmark::State &st) {
    const GameState &g = *legacy_world().game;
    for (auto _ : st)
        benchmark::DoNotOptimize(g.part<ProposedEconomy>().relic_bonuses(g.state()));
    st.counters["relics"] =
        double(json::list(json::rec(g.part<ProposedEconomy>().rules(), "relic"), "ids").size());
}
BENCHMARK(BM_RelicBonusesThirtyRelics)->Unit(benchmark::kMicrosecond);

} // namespace
