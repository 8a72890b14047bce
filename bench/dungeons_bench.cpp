// The dungeon lobby's questions on a late-game character over the shipped content: entries left and
// the preview of each of the six dungeons, and the save check of a record holding every dungeon.
#include "game/content_db.h"
#include "game/game_state.h"
#include "shop/dungeon_keys.h"
#include "support/game_fixture.h"
#include "support/late_game.h"
#include "trials/dungeons.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The benchmark argument is an index into this list, so its length and the inclusive
// `DenseRange(0, 5)` below have to agree: 0 picks hollow_cave and 5 picks world_boss.
constexpr const char *SIX[] = {"hollow_cave", "mourning_rift", "unslain_ember",
                               "vigil_grove", "drill_yard",    "world_boss"};

struct DungeonWorld {
    DungeonWorld() : data(std::make_shared<const ContentDB>(fx.pack)) {
        game = std::make_unique<GameState>(fx.services, data);
        game->set_auto_save_enabled(false);
        game->new_game("female", "class_muhurcu");
        test_support::late_game(*game);
        // Starts from `empty()` so that fields not filled in here keep their empty values; the
        // finished record then replaces the one in the state as a whole.
        Dict record = dungeons::empty();
        Dict entries, levels, best;
        for (const char *id : SIX) {
            // Stamped with the game's own current day, not a fixed date, so the used counts belong
            // to today whenever the benchmark runs.
            entries[id] = Dict{{"day", dungeons::today(*game)}, {"used", 1}, {"ad", 1}, {"keys", 1}};
            levels[id] = 12;
            best[id] = 4567.5;
        }
        record["entries"] = entries;
        record["levels"] = levels;
        record["best"] = best;
        record["rift_level"] = 12;
        game->state()[dungeons::KEY] = record;
        dungeon_keys::add(game->state(), "glow", 5);
        dungeon_keys::add(game->state(), "violet", 5);
    }

    // The order matters: `data` is built from `fx.pack` and `game` from both, so the fixture must
    // be constructed first and destroyed last.
    test_support::GameFixture fx;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameState> game;
};

// Built on the first call, before a timed loop begins, and shared by the benchmarks here. They
// read it through a const `GameState`, so one leaves no changes for the next.
DungeonWorld &dungeon_world() {
    static DungeonWorld w;
    return w;
}

void BM_DungeonEntriesLeft(benchmark::State &st) {
    const GameState &g = *dungeon_world().game;
    const char *id = SIX[st.range(0)];
    st.SetLabel(id);
    for (auto _ : st)
        benchmark::DoNotOptimize(dungeons::entries_left(g, id));
}
BENCHMARK(BM_DungeonEntriesLeft)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_DungeonPreview(benchmark::State &st) {
    const GameState &g = *dungeon_world().game;
    const char *id = SIX[st.range(0)];
    st.SetLabel(id);
    for (auto _ : st)
        benchmark::DoNotOptimize(dungeons::preview(g, id));
}
BENCHMARK(BM_DungeonPreview)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_DungeonValidFullRecord(benchmark::State &st) {
    const GameState &g = *dungeon_world().game;
    for (auto _ : st) {
        // A new check each pass, so nothing gathered in one pass carries into the next; building
        // it is part of the measured time.
        SaveCheck check;
        check.data = g.data().get();
        benchmark::DoNotOptimize(dungeons::valid(g.state(), check));
    }
}
BENCHMARK(BM_DungeonValidFullRecord)->Unit(benchmark::kMicrosecond);

} // namespace
