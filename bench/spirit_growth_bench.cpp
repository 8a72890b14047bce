// The spirits' growth rules at a full inventory: reading the record (`_saved` with its read-time steps)
// and checking it (`valid`) for a player who owns all twelve spirits and holds 148 copies (160 slots
// used of 160), and merging every set of that inventory with the save it makes.
#include "game/content_db.h"
#include "game/game_state.h"
#include "spirits/bound_lanterns.h"
#include "spirits/spirit_growth_rules.h"
#include "support/game_fixture.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// All twelve spirits, three of them slotted, twelve copies of each and four more of the first: every
// one of the 160 slots of a fully expanded inventory is taken.
Dict full_inventory(const BoundLanterns &lanterns) {
    Dict instances;
    List owned;
    Dict copies;
    for (const auto &entry : lanterns.definitions()) {
        if (lanterns.is_retired(entry.key()))
            continue;
        const std::string id(entry.key());
        instances[id] = lanterns._record(id);
        owned.emplace_back(id);
        copies[id] = List{owned.size() == 1 ? 12 : 8, 4, 0, 0, 0};
    }
    Dict saved{{"version", 2},
               {"revision", 40},
               {"owned", owned},
               {"instances", std::move(instances)},
               {"slots", List{owned[0], owned[1], owned[2]}},
               {"cooldowns", Dict{}},
               {"equipped", ""},
               {"cooldown_remaining", 0.0},
               {"copies", std::move(copies)},
               {"copies_model", 1},
               {"copy_ratio", 4},
               {"inventory", Dict{{"expansions", 20}}}};
    const Dict state{{"rng_state", "7"}, {"highest_stage", 100}, {"bound_lanterns", std::move(saved)}};
    return lanterns._saved(state);
}

void BM_ReadAndValidFullInventory(benchmark::State &st) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    const ContentDB db(pack);
    BoundLanterns lanterns;
    lanterns.configure_from(&db);
    const Dict state{
        {"rng_state", "7"}, {"highest_stage", 100}, {"bound_lanterns", full_inventory(lanterns)}};
    if (!lanterns.valid(state) || spirit_growth_rules::free_slots(lanterns._saved(state)) != 0)
        st.SkipWithError("the spirit record is not a sound full inventory");
    for (auto _ : st) {
        Dict saved = lanterns._saved(state);
        const bool ok = spirit_growth_rules::valid(lanterns, saved) && lanterns.valid(state);
        benchmark::DoNotOptimize(saved);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_ReadAndValidFullInventory)->Unit(benchmark::kMicrosecond);

// Every set of the full inventory merged and saved; the record is put back between runs, untimed.
void BM_MergeAllFullInventory(benchmark::State &st) {
    test_support::GameFixture fx;
    auto game = std::make_unique<GameState>(fx.services);
    game->new_game("female", "class_muhurcu");
    game->state()["highest_stage"] = 100;
    const Dict full = full_inventory(game->part<BoundLanterns>());
    for (auto _ : st) {
        st.PauseTiming();
        game->state()["bound_lanterns"] = full;
        st.ResumeTiming();
        const Dict r = spirit_growth_rules::merge_all(game->part<BoundLanterns>(), *game, 40);
        if (!json::flag(r, "ok")) {
            st.SkipWithError(json::text(r, "message").c_str());
            break;
        }
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_MergeAllFullInventory)->Unit(benchmark::kMillisecond);

} // namespace
