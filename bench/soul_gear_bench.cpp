// Soul weapons, engraving and best gear over the shipped documents: the best-gear suggestions on a
// full collection (the battle prompt asks twice a second) while the collection is unchanged and
// while a level changes every pass, a field kill's engraving step, and the totals of a whole board.
#include "equipment/best_gear.h"
#include "equipment/engraving.h"
#include "equipment/equipment_collection.h"
#include "equipment/soul_weapons.h"
#include "full_collection.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "support/game_fixture.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

struct World {
    World() : data(std::make_shared<const ContentDB>(fx.pack)) {
        game = std::make_unique<GameState>(fx.services, data);
        Dict &collection = own_every_collection_type(*game);
        collection["equipped"] = Dict{{"weapon", "weapon_common_g4"}, {"accessory", "accessory_common_g4"}};
        // Every soul weapon owned, the 3×3 ring board in hand and whole.
        Dict &souls = game->state()["soul_weapons"].as_object();
        for (const std::string &id : game->part<SoulWeapons>().order())
            souls["owned"].as_object()[id] = 1;
        souls["equipped"] = "soul_gloomreaver";
        Dict e = engraving::empty();
        List ring;
        const std::pair<engraving::Cell, int64_t> places[] = {
            {{0, 0}, 0}, {{2, 0}, 1}, {{1, 2}, 0}, {{0, 1}, 1}};
        int n = 0;
        for (const auto &[at, rot] : places) {
            const std::string uid = "gem_" + std::to_string(++n);
            e["pieces"].as_object()[uid] = Dict{{"shape", "bar"}, {"rarity", n % 5}, {"level", n}};
            ring.emplace_back(Dict{{"uid", uid}, {"x", at.first}, {"y", at.second}, {"rot", rot}});
        }
        e["seq"] = n;
        e["boards"].as_object()["soul_gloomreaver"] = std::move(ring);
        game->state()["engraving"] = std::move(e);
        game->recalculate();
    }
    test_support::GameFixture fx;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameState> game;
};

World &world() {
    static World w;
    return w;
}

void BM_SuggestionsMemoHit(benchmark::State &st) {
    GameState &g = *world().game;
    for (auto _ : st)
        benchmark::DoNotOptimize(best_gear::suggestions(g));
}
BENCHMARK(BM_SuggestionsMemoHit);

// Every pass sees another level, so the collection's summaries are computed again as well.
void BM_SuggestionsMemoMiss(benchmark::State &st) {
    GameState &g = *world().game;
    Dict &record =
        g.state()["equipment_collection"].as_object()["types"].as_object()["weapon_epic_g2"].as_object();
    int64_t level = 0;
    for (auto _ : st) {
        record["enhancement_level"] = ++level % 50;
        benchmark::DoNotOptimize(g.part<EquipmentCollection>().weapon_bonus(g.state()));
        benchmark::DoNotOptimize(best_gear::suggestions(g));
    }
}
BENCHMARK(BM_SuggestionsMemoMiss);

void BM_EngravingOnKill(benchmark::State &st) {
    GameState &g = *world().game;
    for (auto _ : st)
        engraving::on_kill(g);
    benchmark::DoNotOptimize(g.state());
}
BENCHMARK(BM_EngravingOnKill);

void BM_EngravingTotals(benchmark::State &st) {
    GameState &g = *world().game;
    for (auto _ : st)
        benchmark::DoNotOptimize(engraving::totals(g, g.state()));
}
BENCHMARK(BM_EngravingTotals);

} // namespace
