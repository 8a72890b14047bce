// The seal mantles on a late-game character over the shipped content, with every mantle owned and the
// top grade fully awakened (the highest level cap): one enhancement quote buying as many levels as the
// cap allows, with its stat probes on a throwaway game (a screen rebuilds it on every hold-repeat
// step), and the field cycle hook when the stored daily record already decides.
#include "combat/combat_state.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "mantles/seal_mantles.h"
#include "support/game_fixture.h"
#include "support/late_game.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct MantleWorld {
    MantleWorld() : data(std::make_shared<const ContentDB>(fx.pack)) {
        game = std::make_unique<GameState>(fx.services, data);
        game->set_auto_save_enabled(false);
        game->rng().set_state(17);
        game->new_game("female", "class_muhurcu");
        test_support::late_game(*game);
        SealMantles &m = game->part<SealMantles>();
        Dict s = SealMantles::empty();
        for (const Dict &r : m.records()) {
            const std::string id = json::text(r, "id");
            json::rec_mut(s, "copies")[id] = 3;
            json::list_mut(s, "discovered").emplace_back(id);
        }
        s["awakening"] = int64_t(m.awake_doc().steps.size());
        s["equipped"] = m.mantle_of_grade(20);
        // A full daily record for today: the hook returns before building a view.
        s["daily"] = Dict{{"version", 1},
                          {"day", m._today()},
                          {"cycles", m.daily_cycles()},
                          {"claimed", false},
                          {"last_uid", "20:1:3"}};
        game->state()[seal_mantles::KEY] = std::move(s);
        json::rec_mut(game->state(), "equipment_collection")["cubes"] = seal_mantles::LIMIT;
        game->state()["field_cycle"] =
            Dict{{"version", 1}, {"stage", 40}, {"cycle", 4}, {"kills", 0}, {"seen", List{}}, {"run", 2}};
        test_support::put_phase(game->combat(), "fighting");
        game->combat().stage = 40;
        game->combat().mode = FightMode::Field;
        game->recalculate();
    }
    test_support::GameFixture fx;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameState> game;
};

MantleWorld &mantle_world() {
    static MantleWorld w;
    return w;
}

void BM_MantleEnhanceQuoteAtHighestCap(benchmark::State &st) {
    GameState &g = *mantle_world().game;
    const std::string id = g.part<SealMantles>().mantle_of_grade(1);
    for (auto _ : st) {
        const Dict quote = g.part<SealMantles>().enhance_quote(g, id, -1);
        if (!json::flag(quote, "ok"))
            st.SkipWithError(json::text(quote, "reason").c_str());
        benchmark::DoNotOptimize(quote);
    }
    st.counters["cap"] = double(json::whole(g.part<SealMantles>().enhance_quote(g, id, -1), "cap"));
}
BENCHMARK(BM_MantleEnhanceQuoteAtHighestCap)->Unit(benchmark::kMillisecond);

void BM_MantleFieldCycleAlreadyDecided(benchmark::State &st) {
    GameState &g = *mantle_world().game;
    for (auto _ : st)
        g.part<SealMantles>().record_field_cycle(g);
    benchmark::DoNotOptimize(g.state());
}
BENCHMARK(BM_MantleFieldCycleAlreadyDecided)->Unit(benchmark::kMicrosecond);

} // namespace
