// A board query through the emulated server's rules: the 30 best of a collection of 10,000 entries,
// on each store engine. The PostgreSQL case needs libpq's PG* settings (scripts/test sets them up);
// without them it reports why and measures nothing.

#include "base/clock.h"
#include "cloud/postgres_store.h"
#include "cloud/server_emulation.h"
#include "cloud/sqlite_store.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

namespace {

constexpr int DOCS_BENCH_ENTRIES = 10000;
constexpr const char *DOCS_BENCH_BOARD = "leaderboard/stage/entries";

void run_board_query(benchmark::State &state, std::shared_ptr<ServerStore> store) {
    const bool filled = store->transaction([&] {
        for (int i = 0; i < DOCS_BENCH_ENTRIES; ++i) {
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
    Mock mock(std::make_shared<EmulatedServer>(std::move(store)), clock);
    mock.sign_in(true, true);
    const Dict args{{"collection", DOCS_BENCH_BOARD}, {"order", "score"}, {"desc", true}, {"limit", 30}};
    size_t rows = 0;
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
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("dravik_bench_docs_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::string error;
        std::shared_ptr<SqliteStore> store =
            SqliteStore::open((dir / SqliteStore::STORE_FILE).string(), &error);
        if (store)
            run_board_query(state, std::move(store));
        else
            state.SkipWithError(error.c_str());
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_BoardQuerySqlite)->Unit(benchmark::kMillisecond);

void BM_BoardQueryPostgres(benchmark::State &state) {
    bool settings = false;
    for (const char *name : {"PGHOST", "PGPORT", "PGDATABASE", "PGSERVICE", "PGHOSTADDR"})
        settings = settings || std::getenv(name);
    if (!settings) {
        state.SkipWithError("no PG* settings: PostgreSQL not measured");
        return;
    }
    const std::string schema = "bench_docs_" + std::to_string(::getpid());
    {
        std::string error;
        std::shared_ptr<PostgresStore> store = PostgresStore::open("", schema, &error);
        if (!store) {
            state.SkipWithError(error.c_str());
            return;
        }
        run_board_query(state, std::move(store));
    }
    PGconn *conn = PQconnectdb("");
    if (PQstatus(conn) == CONNECTION_OK) {
        PQsetNoticeProcessor(
            conn, [](void *, const char *) {}, nullptr);
        if (char *quoted = PQescapeIdentifier(conn, schema.c_str(), schema.size())) {
            PQclear(PQexec(conn, (std::string("DROP SCHEMA IF EXISTS ") + quoted + " CASCADE").c_str()));
            PQfreemem(quoted);
        }
    }
    PQfinish(conn);
}
BENCHMARK(BM_BoardQueryPostgres)->Unit(benchmark::kMillisecond);

} // namespace
