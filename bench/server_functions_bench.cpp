// One arena fight and one world boss finish through the emulated server's functions, on each store
// engine: the reads, the fight, and the one transaction that stores the result. Setting up each
// round (a new day, a published fighter, an offer or an open attempt) is not timed. The PostgreSQL
// cases need libpq's PG* settings (scripts/test sets them up); without them they report why and
// measure nothing.

#include "base/clock.h"
#include "cloud/postgres_store.h"
#include "cloud/server_emulation.h"
#include "cloud/sqlite_store.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

namespace {

constexpr double FN_BENCH_START = 1'700'000'000.0;

Dict fn_bench_snap(double attack, double hp) {
    return Dict{{"attack", attack},    {"hp", hp},
                {"attack_speed", 1.2}, {"crit", 0.2},
                {"crit_mult", 1.8},    {"skills", List{Dict{{"coef", 2.5}, {"hits", 3}, {"cooldown", 4.0}}}}};
}

struct FnBenchServer {
    ManualClock clock;
    std::shared_ptr<EmulatedServer> server;
    std::unique_ptr<Mock> device;
    double t = FN_BENCH_START;

    explicit FnBenchServer(std::shared_ptr<ServerStore> store)
        : server(std::make_shared<EmulatedServer>(std::move(store))),
          device(std::make_unique<Mock>(server, clock)) {
        device->sign_in(true, true);
        ServerStore &s = server->store();
        ok_ = s.put("config/app", Dict{{"arena", true}, {"world_boss", true}}) &&
              s.put("users/" + device->uid, Dict{{"profile", Dict{{"name", "Bencher"}}}});
    }
    bool ready() const { return ok_; }
    // A new server day: fights and attempts are fresh again.
    bool next_day() {
        t += 86400.0;
        return server->store().set_key("clock", Value(t));
    }
    Dict call(std::string_view name, const Dict &data) {
        Dict answer;
        device->op("call", Dict{{"name", name}, {"data", data}}, [&](const Dict &a) { answer = a; });
        return answer;
    }

private:
    bool ok_ = false;
};

void run_arena_fight(benchmark::State &state, std::shared_ptr<ServerStore> store) {
    FnBenchServer b(std::move(store));
    if (!b.ready()) {
        state.SkipWithError("the server was not set up");
        return;
    }
    int64_t refused = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool set = b.next_day() &&
                         json::flag(b.call("arenaPublish", Dict{{"atk", fn_bench_snap(500, 9000)},
                                                                {"def", fn_bench_snap(300, 12000)}}),
                                    "ok") &&
                         json::flag(b.call("arenaOpponents", {}), "ok");
        const std::string target = "bot_" + std::to_string(int64_t(b.t)) + "_1";
        state.ResumeTiming();
        if (!set || !json::flag(b.call("arenaFight", Dict{{"target", target}}), "ok"))
            ++refused;
    }
    if (refused > 0)
        state.SkipWithError("a fight was refused");
}

void run_world_boss_finish(benchmark::State &state, std::shared_ptr<ServerStore> store) {
    FnBenchServer b(std::move(store));
    if (!b.ready()) {
        state.SkipWithError("the server was not set up");
        return;
    }
    int64_t refused = 0, n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string attempt = "attempt-" + std::to_string(++n);
        const bool set =
            b.next_day() &&
            json::flag(b.call("worldBossHit", Dict{{"phase", "start"}, {"attempt", attempt}}), "ok");
        state.ResumeTiming();
        if (!set || !json::flag(b.call("worldBossHit",
                                       Dict{{"phase", "finish"}, {"attempt", attempt}, {"damage", 123456.7}}),
                                "ok"))
            ++refused;
    }
    if (refused > 0)
        state.SkipWithError("a finish was refused");
}

using FnBenchRun = void (*)(benchmark::State &, std::shared_ptr<ServerStore>);

void on_sqlite(benchmark::State &state, FnBenchRun run) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("dravik_bench_functions_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::string error;
        std::shared_ptr<SqliteStore> store =
            SqliteStore::open((dir / SqliteStore::STORE_FILE).string(), &error);
        if (store)
            run(state, std::move(store));
        else
            state.SkipWithError(error.c_str());
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void on_postgres(benchmark::State &state, FnBenchRun run) {
    bool settings = false;
    for (const char *name : {"PGHOST", "PGPORT", "PGDATABASE", "PGSERVICE", "PGHOSTADDR"})
        settings = settings || std::getenv(name);
    if (!settings) {
        state.SkipWithError("no PG* settings: PostgreSQL not measured");
        return;
    }
    const std::string schema = "bench_functions_" + std::to_string(::getpid());
    {
        std::string error;
        std::shared_ptr<PostgresStore> store = PostgresStore::open("", schema, &error);
        if (!store) {
            state.SkipWithError(error.c_str());
            return;
        }
        run(state, std::move(store));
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

void BM_ArenaFightMemory(benchmark::State &state) {
    run_arena_fight(state, std::make_shared<MemoryStore>());
}
BENCHMARK(BM_ArenaFightMemory)->Unit(benchmark::kMicrosecond);

void BM_ArenaFightSqlite(benchmark::State &state) {
    on_sqlite(state, run_arena_fight);
}
BENCHMARK(BM_ArenaFightSqlite)->Unit(benchmark::kMicrosecond);

void BM_ArenaFightPostgres(benchmark::State &state) {
    on_postgres(state, run_arena_fight);
}
BENCHMARK(BM_ArenaFightPostgres)->Unit(benchmark::kMicrosecond);

void BM_WorldBossFinishMemory(benchmark::State &state) {
    run_world_boss_finish(state, std::make_shared<MemoryStore>());
}
BENCHMARK(BM_WorldBossFinishMemory)->Unit(benchmark::kMicrosecond);

void BM_WorldBossFinishSqlite(benchmark::State &state) {
    on_sqlite(state, run_world_boss_finish);
}
BENCHMARK(BM_WorldBossFinishSqlite)->Unit(benchmark::kMicrosecond);

void BM_WorldBossFinishPostgres(benchmark::State &state) {
    on_postgres(state, run_world_boss_finish);
}
BENCHMARK(BM_WorldBossFinishPostgres)->Unit(benchmark::kMicrosecond);

} // namespace
