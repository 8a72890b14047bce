// The familiars over the shipped document: one twelve-hit strike against a full field of sturdy
// enemies in reach, and a x33 summon with its commit (the save included).
#include "combat/combat_state.h"
#include "companions/familiars.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "support/game_fixture.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The shipped fox hits twelve times at level 10.
constexpr const char *BATTLE = "fox:10";
// These ids serve as keys in `owned` and as values in `equipped`, so what is equipped is also
// owned.
constexpr const char *WEAPON = "scythe:10";
constexpr const char *ATTRIBUTE = "fire:10";
constexpr int FIELD = 12;

struct FamiliarWorld {
    FamiliarWorld() : data(std::make_shared<const ContentDB>(fx.pack)) {
        game = std::make_unique<GameState>(fx.services, data);
        // A fixed generator state, set before the new game, so runs start from the same random
        // sequence.
        game->rng().set_state(17);
        game->new_game("female", "class_muhurcu");
        // With asynchronous saves off, the save is finished inside the commit and so counts in the
        // summon's time.
        game->set_async_transaction_saves(false);
        game->state()[familiars::KEY] =
            Dict{{"version", 1},
                 {"revision", 0},
                 {"owned", Dict{{BATTLE, 1}, {WEAPON, 1}, {ATTRIBUTE, 1}}},
                 {"equipped", Dict{{"battle", BATTLE}, {"weapon", WEAPON}, {"attribute", ATTRIBUTE}}},
                 {"draws", 0},
                 {"bonus", 0},
                 {"soul", 0}};
        // The record was written straight into the state, so the derived stats have to be computed
        // again to take the equipped familiars into account.
        game->recalculate();
    }
    // A field of sturdy enemies, all within the scythe's reach.
    void fill_field() {
        CombatState &c = game->combat();
        test_support::put_phase(c, "fighting");
        c.mode = FightMode::Field;
        // Cleared first, so a repeated call leaves twelve enemies and not twenty-four.
        c.enemies.clear();
        c.hero_position = Point{100.0, 160.0};
        for (int i = 0; i < FIELD; ++i) {
            Enemy e;
            e.uid = "e" + std::to_string(i);
            // At 1e300 neighbouring doubles lie about 1e284 apart, so subtracting ordinary damage
            // leaves the value unchanged and no enemy falls during the run.
            e.hp = e.max_hp = 1e300;
            // Enemies stand at x = 110, 120 and so on up to 220 on the hero's own line, 10 to 120
            // units away.
            e.position = Point{110.0 + 10.0 * i, 160.0};
            c.enemies.push_back(e);
        }
    }
    test_support::GameFixture fx;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameState> game;
};

// One world for both benchmarks, and both change it: what a pass leaves behind is still there for
// the next.
FamiliarWorld &world() {
    static FamiliarWorld w;
    return w;
}

void BM_TwelveHitStrikeOnAFullField(benchmark::State &st) {
    FamiliarWorld &w = world();
    w.fill_field();
    GameState &g = *w.game;
    int64_t hits = 0;
    for (auto _ : st) {
        // Reset each pass, so a cooldown left by the previous strike cannot hold this one back.
        g.combat().familiar_cd = 0.0;
        const Dict result = familiars::strike(g);
        hits = json::whole(result, "hits");
        benchmark::DoNotOptimize(result);
    }
    st.counters["hits"] = double(hits);
}
BENCHMARK(BM_TwelveHitStrikeOnAFullField)->Unit(benchmark::kMicrosecond);

void BM_Summon33AndCommit(benchmark::State &st) {
    GameState &g = *world().game;
    int64_t got = 0;
    for (auto _ : st) {
        // Refilled before each summon, so the balance does not run down over many passes.
        g.state()["wallets"].as_object()["diamond"] = 1'000'000;
        const Dict result = familiars::summon(g, 33);
        got = int64_t(json::list(result, "got").size());
        benchmark::DoNotOptimize(result);
    }
    st.counters["got"] = double(got);
}
BENCHMARK(BM_Summon33AndCommit)->Unit(benchmark::kMillisecond);

} // namespace
