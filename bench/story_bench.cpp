// The regional story's bookkeeping: reconciling the story after a stage clear, and on loading a save,
// for characters at best stage 10, 25 (the whole first region) and 100,000 who cleared every stage on
// the way. Past the region the story is refused at once and kept as it was ("refused" 1); neither
// figure may grow with the stage.
#include "base/json.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "support/game_fixture.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct StoryCharacter {
    explicit StoryCharacter(int best) {
        game = f.make(std::make_shared<const ContentDB>(f.pack));
        ok = json::flag(game->new_game("female", "class_muhurcu"), "ok");
        game->state()["highest_stage"] = best;
        game->state()["personal_best"] = best;
        game->state()["selected_stage"] = best;
        List clears;
        clears.reserve(best);
        for (int n = 1; n <= best; ++n)
            clears.emplace_back(n);
        game->state()["first_clears"] = std::move(clears);
        // The story record as the first clear after these stages leaves it.
        refused = !json::flag(game->reconcile_story(), "ok");
    }
    test_support::GameFixture f;
    std::unique_ptr<GameState> game;
    bool ok = false;
    bool refused = false;
};

// Times `reconcile` over a character at the stage of the benchmark's argument.
template <class Reconcile> void time_story(benchmark::State &st, Reconcile reconcile) {
    StoryCharacter c(int(st.range(0)));
    if (!c.ok) {
        st.SkipWithError("no new character");
        return;
    }
    st.counters["refused"] = c.refused ? 1 : 0;
    for (auto _ : st)
        benchmark::DoNotOptimize(reconcile(*c.game));
}

void BM_ReconcileStoryOnClear(benchmark::State &st) {
    time_story(st, [](GameState &game) { return game.reconcile_story(); });
}
BENCHMARK(BM_ReconcileStoryOnClear)->Arg(10)->Arg(25)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// A load over a save that already holds its story record.
void BM_ReconcileStoryOnLoad(benchmark::State &st) {
    time_story(st, [](GameState &game) { return game.reconcile_story(false, true); });
}
BENCHMARK(BM_ReconcileStoryOnLoad)->Arg(10)->Arg(25)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// A load over an older save without a story: the record is made with the scenes of cleared stages
// set aside. The record is taken away again, untimed, before every round.
void BM_ReconcileStoryMigratingOnLoad(benchmark::State &st) {
    StoryCharacter c(int(st.range(0)));
    if (!c.ok) {
        st.SkipWithError("no new character");
        return;
    }
    st.counters["refused"] = c.refused ? 1 : 0;
    for (auto _ : st) {
        st.PauseTiming();
        json::erase_stable(c.game->state(), "story");
        st.ResumeTiming();
        benchmark::DoNotOptimize(c.game->reconcile_story(true, true));
    }
}
BENCHMARK(BM_ReconcileStoryMigratingOnLoad)->Arg(10)->Arg(25)->Arg(100'000)->Unit(benchmark::kMicrosecond);

} // namespace
