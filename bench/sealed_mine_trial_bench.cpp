// The trial sandbox over the shipped content: preparing a run from a late-game world (one copy of its
// saved state), one step of a run with twelve foes on the field, and the promotion stage strength past
// the last stage with the allocations each look-up makes.
#include "adventure/sealed_mine_trial.h"
#include "combat/combat_state.h"
#include "combat/game_fight.h"
#include "game/content_db.h"
#include "growth/promotion.h"
#include "support/fight_setup.h"
#include "support/game_fixture.h"
#include "support/game_probe.h"
#include "support/late_game.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

namespace {
// Counted only while a benchmark asks; this program runs nothing else.
std::atomic<int64_t> trial_bench_allocations{0};
} // namespace

// Replaces the global operator new for the whole program, and plain array new reaches it too. The
// count runs from start-up, so a benchmark must subtract two readings. Relaxed order is enough
// because the counter guards no other data. malloc may answer null for zero bytes, so a request
// for 0 asks for 1.
void *operator new(std::size_t size) {
    trial_bench_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so both forms of delete must hand it to
// free. Replacing only one side would mix two allocators.
void operator delete(void *p) noexcept {
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr double STEP = 1.0 / 30.0;

// The late-game world that trials are prepared from. fx is declared before data and game because
// both are built from it.
struct World {
    World() : data(std::make_shared<const ContentDB>(fx.pack)) {
        game = std::make_unique<GameState>(fx.services, data);
        game->set_auto_save_enabled(false);
        game->rng().set_state(17);
        game->new_game("female", "class_muhurcu");
        test_support::late_game(*game);
        // Capped at the last stage the content has: with a highest stage of 1260 and 1000 stages
        // in the content, the trial would use 1000.
        stage = std::min<int64_t>(json::whole(game->state(), "highest_stage"), data->max_stage());
    }
    // Each caller owns a separate trial, so clearing its foes does not touch the shared world. The
    // method can be const although prepare receives the game itself, since a const unique_ptr
    // still gives access to a mutable object.
    std::unique_ptr<SealedMineTrial> sandbox() const {
        auto trial = std::make_unique<SealedMineTrial>(game->services(), data);
        trial->prepare(*game, stage, 1);
        return trial;
    }

    test_support::GameFixture fx;
    std::shared_ptr<const ContentDB> data;
    std::unique_ptr<GameState> game;
    int64_t stage = 1;
};

World &world() {
    static World w;
    return w;
}

void BM_TrialPrepareLateGame(benchmark::State &st) {
    const World &w = world();
    for (auto _ : st) {
        // Building the trial and, below, destroying it are kept off the clock, which leaves
        // prepare alone in the timing.
        st.PauseTiming();
        auto trial = std::make_unique<SealedMineTrial>(w.game->services(), w.data);
        st.ResumeTiming();
        const Dict opened = trial->prepare(*w.game, w.stage, 1);
        if (!json::flag(opened, "ok")) {
            st.SkipWithError(json::text(opened, "message").c_str());
            return;
        }
        st.PauseTiming();
        trial.reset();
        st.ResumeTiming();
    }
    st.counters["stage"] = double(w.stage);
    st.counters["inventory"] = double(json::list(w.game->state(), "inventory").size());
}
BENCHMARK(BM_TrialPrepareLateGame)->Unit(benchmark::kMillisecond);

void BM_TrialTickTwelveFoes(benchmark::State &st) {
    auto trial = world().sandbox();
    // The waiting spawns are dropped along with the foes already present, or they would join later
    // and the count would not stay at twelve.
    trial->fight().spawn_queue().clear();
    trial->combat().enemies.clear();
    // The second argument goes from 180 for the first foe to 444 for the twelfth, in steps of 24,
    // so no two foes share a value. With no attack they cannot wear the hero down and end the run.
    for (int i = 0; i < 12; ++i) {
        Enemy e = test_support::foe("e" + std::to_string(i), 180.0 + 24.0 * i, 1e300);
        e.attack = 0.0;
        trial->combat().enemies.push_back(std::move(e));
    }
    trial->combat().hero_hp = trial->combat().hero_max_hp;
    for (auto _ : st) {
        // The refill is timed with the tick: twelve assignments cost far less than stopping and
        // starting the timer would.
        for (Enemy &e : trial->combat().enemies)
            e.hp = e.max_hp;
        trial->tick(STEP);
    }
    if (!trial->terminal_result().empty())
        st.SkipWithError(("the run ended: " + trial->terminal_result()).c_str());
    // Read after the loop, so the report shows how many foes were really there at the end.
    st.counters["foes"] = double(trial->combat().enemies.size());
}
BENCHMARK(BM_TrialTickTwelveFoes)->Unit(benchmark::kMicrosecond);

void BM_StageBasePastTheLastStage(benchmark::State &st) {
    const ContentDB &db = *world().data;
    const int64_t beyond = db.max_stage() + 500;
    // One call before the first reading keeps any work done only on a first look-up out of both
    // the time and the count.
    promotion::stage_base(db, beyond);
    const int64_t before = trial_bench_allocations.load();
    for (auto _ : st)
        benchmark::DoNotOptimize(promotion::stage_base(db, beyond));
    // The average over all iterations: 3000 allocations in 1000 calls reports 3. The lower bound
    // of 1 avoids dividing by zero.
    st.counters["allocs_per_call"] =
        double(trial_bench_allocations.load() - before) / double(std::max<int64_t>(1, st.iterations()));
    st.counters["last_stage"] = double(db.max_stage());
}
BENCHMARK(BM_StageBasePastTheLastStage)->Unit(benchmark::kNanosecond);

} // namespace
