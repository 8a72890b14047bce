// The equipment collection over the shipped documents with every type owned: the hero recalculation
// when the collection's memo answers and when a changed level makes it recompute, the full rows of
// both categories (best gear builds them twice a second), and reading and preparing the documents.
#include "combat/paperdoll_look.h"
#include "equipment/equipment_collection.h"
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
        collection["equipped"] = Dict{{"weapon", "weapon_immortal"}, {"accessory", "accessory_mythic_g1"}};
        collection["cubes"] = 1'000'000;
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

void BM_RecalculateMemoHit(benchmark::State &st) {
    GameState &g = *world().game;
    for (auto _ : st) {
        g.recalculate();
        benchmark::DoNotOptimize(g.stats());
    }
}
BENCHMARK(BM_RecalculateMemoHit);

// Every pass sees another level, so the summaries are computed again.
void BM_RecalculateMemoMiss(benchmark::State &st) {
    GameState &g = *world().game;
    Dict &record =
        g.state()["equipment_collection"].as_object()["types"].as_object()["weapon_epic_g2"].as_object();
    int64_t level = 0;
    for (auto _ : st) {
        record["enhancement_level"] = ++level % 50;
        g.recalculate();
        benchmark::DoNotOptimize(g.stats());
    }
}
BENCHMARK(BM_RecalculateMemoMiss);

void BM_Rows(benchmark::State &st) {
    GameState &g = *world().game;
    const char *category = st.range(0) == 0 ? "weapon" : "accessory";
    for (auto _ : st)
        benchmark::DoNotOptimize(g.equipment_collection_rows(category));
}
BENCHMARK(BM_Rows)->Arg(0)->Arg(1);

// The packaged root under a new name each time, so the documents are read and prepared again.
class RenamedRoot : public FileSystem {
public:
    RenamedRoot(FileSystem &inner, int64_t n)
        : inner_(inner), name_("/bench/root" + std::to_string(n) + "/") {}
    std::optional<std::string> read_text(std::string_view p) override { return inner_.read_text(p); }
    FileResult write_text(std::string_view, std::string_view) override {
        return FileResult::fail("read-only");
    }
    bool exists(std::string_view p) override { return inner_.exists(p); }
    FileResult copy(std::string_view, std::string_view) override { return FileResult::fail("read-only"); }
    FileResult remove(std::string_view) override { return FileResult::fail("read-only"); }
    FileResult rename(std::string_view, std::string_view) override { return FileResult::fail("read-only"); }
    FileResult sync_dir(std::string_view) override { return FileResult::fail("read-only"); }
    std::optional<std::vector<std::string>> list(std::string_view d) override { return inner_.list(d); }
    std::optional<int64_t> size(std::string_view p) override { return inner_.size(p); }
    std::optional<int64_t> mtime(std::string_view p) override { return inner_.mtime(p); }
    std::string absolute(std::string_view p) override { return name_ + std::string(p); }

private:
    FileSystem &inner_;
    std::string name_;
};

void BM_ContractPreparation(benchmark::State &st) {
    FileSystem &pack = world().fx.pack;
    // Counted across repetitions too, so no round meets a root already read.
    static int64_t n = 0;
    for (auto _ : st) {
        RenamedRoot root(pack, ++n);
        std::vector<std::string> errors;
        EquipmentCollection collection(
            EquipmentCollection::read(root, paperdoll_look::read(root, errors).ready));
        benchmark::DoNotOptimize(collection.contract());
    }
}
// The paperdoll look keeps each root's swords for the process: a bounded number of rounds.
BENCHMARK(BM_ContractPreparation)->Iterations(200)->Unit(benchmark::kMicrosecond);

} // namespace
