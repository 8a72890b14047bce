// The emulated server's guild function on each store engine: a member's `get` of a guild of 30
// members (the view, the boss of the week and the one transaction that marks the member seen), and
// one week close over 50 guilds with two paid fighters each. Setting up each round (the guilds and
// boss documents of a fresh week) is not timed. The PostgreSQL cases need libpq's PG* settings
// (scripts/test sets them up); without them they report why and measure nothing.

#include "base/clock.h"
#include "cloud/guild_mock.h"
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

// Wednesday 4 March 2026, 12:00 UTC.
constexpr double GB_START = 1772625600.0;
constexpr int GB_MEMBERS = 30;
constexpr int GB_GUILDS = 50;

struct GuildBenchServer {
    ManualClock clock;
    std::shared_ptr<EmulatedServer> server;
    std::unique_ptr<Mock> device;
    double t = GB_START;

    explicit GuildBenchServer(std::shared_ptr<ServerStore> store)
        : server(std::make_shared<EmulatedServer>(std::move(store))),
          device(std::make_unique<Mock>(server, clock)) {
        device->sign_in(true, true);
        ServerStore &s = server->store();
        ok_ =
            s.put("config/app", Dict{{"guild", true}, {"guild_beast", true}}) &&
            s.set_key("clock", Value(t)) &&
            s.put("users/" + device->uid, Dict{{"profile", Dict{{"name", "Bencher"}}}}) &&
            s.put(
                "users/" + device->uid + "/server/state",
                Dict{
                    {"baseline",
                     Dict{{"stage", 400}, {"rank", 6}, {"wallets", Dict{{"diamond", 90000}}}, {"at", 1.0}}}});
    }
    bool ready() const { return ok_; }
    ServerStore &store() { return server->store(); }
    Dict call(std::string_view op, Dict data = {}) {
        data["op"] = op;
        Dict answer;
        device->op("call", Dict{{"name", "guild"}, {"data", data}}, [&](const Dict &a) { answer = a; });
        return answer;
    }

private:
    bool ok_ = false;
};

Dict gb_member(std::string_view name, std::string_view role, int i) {
    return Dict{{"name", name},
                {"role", role},
                {"joined_at", 1.0},
                {"last_seen", 2.0},
                {"contrib", i * 37 % 1000},
                {"contrib_days", Dict{{"2026-03-04", 100}}},
                {"stage", 100 + i},
                {"rank", i % 8},
                {"power", 1000.0 * i}};
}

void run_get(benchmark::State &state, std::shared_ptr<ServerStore> store) {
    GuildBenchServer b(std::move(store));
    const std::string gid =
        b.ready() ? json::text(json::rec(b.call("create", Dict{{"name", "Benchers"}}), "data"), "gid") : "";
    if (gid.empty()) {
        state.SkipWithError("the server was not set up");
        return;
    }
    Dict guild = b.store().get("guilds/" + gid).value_or(Dict{});
    Dict &members = json::rec_mut(guild, "members");
    for (int i = 1; i < GB_MEMBERS; ++i)
        members["m" + std::to_string(i)] =
            gb_member("Member" + std::to_string(i), i <= 3 ? "vice" : "member", i);
    guild["count"] = GB_MEMBERS;
    if (!b.store().put("guilds/" + gid, guild)) {
        state.SkipWithError("the guild was not stored");
        return;
    }
    const Dict snap{{"attack", 5000.0}, {"hp", 90000.0}, {"attack_speed", 1.4}, {"crit", 0.3}};
    int64_t refused = 0;
    for (auto _ : state) {
        const Dict answer = b.call("get", Dict{{"snap", snap}});
        if (json::list(json::rec(json::rec(answer, "data"), "guild"), "members").size() != size_t(GB_MEMBERS))
            ++refused;
    }
    if (refused > 0)
        state.SkipWithError("a get was refused");
}

// 50 guilds of one week, each with two fighters who attacked twice, and one idle fighter.
bool gb_week(ServerStore &s, const std::string &week) {
    return s.transaction([&] {
        for (int g = 0; g < GB_GUILDS; ++g) {
            const std::string gid = "B" + std::to_string(g);
            Dict fighters;
            for (int f = 0; f < 3; ++f)
                fighters["u" + std::to_string(g) + "_" + std::to_string(f)] =
                    Dict{{"name", "F"}, {"attacks", f < 2 ? 2 : 1}, {"damage", 5000.0 * (g + 1)}};
            if (!s.put("guild_boss/" + week + "/guilds/" + gid, Dict{{"name", gid},
                                                                     {"hp", 1000000.0},
                                                                     {"damage", 10000.0 * (g + 1)},
                                                                     {"fighters", fighters}}) ||
                !s.put("guilds/" + gid, Dict{{"name", gid}, {"exp", 100.0}, {"boss_exp_weeks", List{}}}))
                return false;
        }
        return true;
    });
}

void run_close_week(benchmark::State &state, std::shared_ptr<ServerStore> store) {
    int64_t n = 0, refused = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string week = "2030-W" + std::to_string(++n);
        const bool set = gb_week(*store, week);
        state.ResumeTiming();
        const guild_mock::WeekClose closed = guild_mock::close_week(*store, week, GB_START);
        if (!set || !closed.stored || closed.guilds != GB_GUILDS)
            ++refused;
    }
    if (refused > 0)
        state.SkipWithError("a close failed");
}

using GbRun = void (*)(benchmark::State &, std::shared_ptr<ServerStore>);

void on_sqlite(benchmark::State &state, GbRun run) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("dravik_bench_guild_" + std::to_string(::getpid()));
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

void on_postgres(benchmark::State &state, GbRun run) {
    bool settings = false;
    for (const char *name : {"PGHOST", "PGPORT", "PGDATABASE", "PGSERVICE", "PGHOSTADDR"})
        settings = settings || std::getenv(name);
    if (!settings) {
        state.SkipWithError("no PG* settings: PostgreSQL not measured");
        return;
    }
    const std::string schema = "bench_guild_" + std::to_string(::getpid());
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

void BM_GuildGetMemory(benchmark::State &state) {
    run_get(state, std::make_shared<MemoryStore>());
}
BENCHMARK(BM_GuildGetMemory)->Unit(benchmark::kMicrosecond);

void BM_GuildGetSqlite(benchmark::State &state) {
    on_sqlite(state, run_get);
}
BENCHMARK(BM_GuildGetSqlite)->Unit(benchmark::kMicrosecond);

void BM_GuildGetPostgres(benchmark::State &state) {
    on_postgres(state, run_get);
}
BENCHMARK(BM_GuildGetPostgres)->Unit(benchmark::kMicrosecond);

void BM_GuildCloseWeekMemory(benchmark::State &state) {
    run_close_week(state, std::make_shared<MemoryStore>());
}
BENCHMARK(BM_GuildCloseWeekMemory)->Unit(benchmark::kMillisecond);

void BM_GuildCloseWeekSqlite(benchmark::State &state) {
    on_sqlite(state, run_close_week);
}
BENCHMARK(BM_GuildCloseWeekSqlite)->Unit(benchmark::kMillisecond);

void BM_GuildCloseWeekPostgres(benchmark::State &state) {
    on_postgres(state, run_close_week);
}
BENCHMARK(BM_GuildCloseWeekPostgres)->Unit(benchmark::kMillisecond);

} // namespace
