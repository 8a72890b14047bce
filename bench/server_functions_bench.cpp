// One arena fight and one world boss finish through the emulated server's functions, on each store
// engine: the reads, the fight, and the one transaction that stores the result. Setting up each
// round (a new day, a published fighter, an offer or an open attempt) is not timed. The PostgreSQL
// cases need libpq's PG* settings (scripts/test sets them up); without them they report why and
// measure nothing.

#include "server_stores.h"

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

struct FnBenchServer : server_stores::BenchServer {
    explicit FnBenchServer(std::shared_ptr<ServerStore> store)
        : BenchServer(std::move(store), Dict{{"arena", true}, {"world_boss", true}}, FN_BENCH_START) {}
    // A new server day: fights and attempts are fresh again.
    bool next_day() {
        t += 86400.0;
        return store().set_key("clock", Value(t));
    }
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

void BM_ArenaFightMemory(benchmark::State &state) {
    run_arena_fight(state, std::make_shared<MemoryStore>());
}
BENCHMARK(BM_ArenaFightMemory)->Unit(benchmark::kMicrosecond);

void BM_ArenaFightSqlite(benchmark::State &state) {
    server_stores::on_sqlite(state, "functions", run_arena_fight);
}
BENCHMARK(BM_ArenaFightSqlite)->Unit(benchmark::kMicrosecond);

void BM_ArenaFightPostgres(benchmark::State &state) {
    server_stores::on_postgres(state, "functions", run_arena_fight);
}
BENCHMARK(BM_ArenaFightPostgres)->Unit(benchmark::kMicrosecond);

void BM_WorldBossFinishMemory(benchmark::State &state) {
    run_world_boss_finish(state, std::make_shared<MemoryStore>());
}
BENCHMARK(BM_WorldBossFinishMemory)->Unit(benchmark::kMicrosecond);

void BM_WorldBossFinishSqlite(benchmark::State &state) {
    server_stores::on_sqlite(state, "functions", run_world_boss_finish);
}
BENCHMARK(BM_WorldBossFinishSqlite)->Unit(benchmark::kMicrosecond);

void BM_WorldBossFinishPostgres(benchmark::State &state) {
    server_stores::on_postgres(state, "functions", run_world_boss_finish);
}
BENCHMARK(BM_WorldBossFinishPostgres)->Unit(benchmark::kMicrosecond);

} // namespace
