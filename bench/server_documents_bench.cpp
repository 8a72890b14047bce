// A board query through the emulated server's rules: the 30 best of a collection of 10,000 entries,
// on each store engine. The PostgreSQL case needs libpq's PG* settings (scripts/test sets them up);
// without them it reports why and measures nothing.

#include "base/clock.h"
#include "cloud/server_emulation.h"
#include "server_stores.h"

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

namespace {

constexpr int DOCS_BENCH_ENTRIES = 10000;
constexpr const char *DOCS_BENCH_BOARD = "leaderboard/stage/entries";

void run_board_query(benchmark::State &state, std::shared_ptr<ServerStore> store) {
    // One transaction holds all the entries, so a store on disk commits once and not 10,000 times.
    // A put that fails returns false, which stops the filling and leaves filled false.
    const bool filled = store->transaction([&] {
        for (int i = 0; i < DOCS_BENCH_ENTRIES; ++i) {
            // Scatters the stages so that entries are not stored in score order: entry 1 gets
            // 7919, and entry 13 gets 102947 % 100000 = 2947. As 7919 shares no factor with
            // 100000, no two of the 10,000 entries get the same stage, so scores never tie. Scores
            // reach about 10^12, which is why stage is 64 bits wide.
            const int64_t stage = (int64_t(i) * 7919) % 100000;
            const Dict entry{{"name", "Player" + std::to_string(i)},
                             {"best_stage", stage},
                             {"level", 100},
                             {"rank", i % 30},
                             {"score", stage * 10000000 + 100},
                             {"updated_at", 1700000000}};
            if (!store->put(std::string(DOCS_BENCH_BOARD) + "/u" + std::to_string(i), entry))
                return false;
        }
        return true;
    });
    if (!filled) {
        state.SkipWithError(("the board was not filled: " + store->last_error()).c_str());
        return;
    }
    ManualClock clock;
    // The store is moved into the server here, so last_error has to be read before this point.
    Mock mock(std::make_shared<EmulatedServer>(std::move(store)), clock);
    mock.sign_in(true, true);
    const Dict args{{"collection", DOCS_BENCH_BOARD}, {"order", "score"}, {"desc", true}, {"limit", 30}};
    size_t rows = 0;
    // rows holds the count from the latest reply and is checked once, after the loop, so the check
    // adds nothing to the timing.
    for (auto _ : state)
        mock.op("query", args, [&](const Dict &reply) { rows = json::list(reply, "rows").size(); });
    if (rows != 30)
        state.SkipWithError("the query did not answer 30 rows");
}

void BM_BoardQueryMemory(benchmark::State &state) {
    run_board_query(state, std::make_shared<MemoryStore>());
}
BENCHMARK(BM_BoardQueryMemory)->Unit(benchmark::kMillisecond);

void BM_BoardQuerySqlite(benchmark::State &state) {
    // The helper supplies the store and runs the same query function, so the engines are compared
    // on equal work.
    server_stores::on_sqlite(state, "docs", run_board_query);
}
BENCHMARK(BM_BoardQuerySqlite)->Unit(benchmark::kMillisecond);

void BM_BoardQueryPostgres(benchmark::State &state) {
    server_stores::on_postgres(state, "docs", run_board_query);
}
BENCHMARK(BM_BoardQueryPostgres)->Unit(benchmark::kMillisecond);

} // namespace
