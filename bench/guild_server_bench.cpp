// The emulated server's guild function on each store engine: a member's `get` of a guild of 30
// members (the view, the boss of the week and the one transaction that marks the member seen), and
// one week close over 50 guilds with two paid fighters each. Setting up each round (the guilds and
// boss documents of a fresh week) is not timed. The PostgreSQL cases need libpq's PG* settings
// (scripts/test sets them up); without them they report why and measure nothing.

#include "cloud/guild_mock.h"
#include "server_stores.h"

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

namespace {

// Wednesday 4 March 2026, 12:00 UTC.
constexpr double GB_START = 1772625600.0;
constexpr int GB_MEMBERS = 30;
constexpr int GB_GUILDS = 50;

struct GuildBenchServer : server_stores::BenchServer {
    explicit GuildBenchServer(std::shared_ptr<ServerStore> store)
        : BenchServer(std::move(store), Dict{{"guild", true}, {"guild_beast", true}}, GB_START) {
        ok_ =
            ok_ && this->store().set_key("clock", Value(t)) &&
            this->store().put(
                "users/" + device->uid + "/server/state",
                Dict{
                    {"baseline",
                     Dict{{"stage", 400}, {"rank", 6}, {"wallets", Dict{{"diamond", 90000}}}, {"at", 1.0}}}});
    }
    // The answer of the guild function's `op`.
    Dict call(std::string_view op, Dict data = {}) {
        data["op"] = op;
        return BenchServer::call("guild", data);
    }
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

void BM_GuildGetMemory(benchmark::State &state) {
    run_get(state, std::make_shared<MemoryStore>());
}
BENCHMARK(BM_GuildGetMemory)->Unit(benchmark::kMicrosecond);

void BM_GuildGetSqlite(benchmark::State &state) {
    server_stores::on_sqlite(state, "guild", run_get);
}
BENCHMARK(BM_GuildGetSqlite)->Unit(benchmark::kMicrosecond);

void BM_GuildGetPostgres(benchmark::State &state) {
    server_stores::on_postgres(state, "guild", run_get);
}
BENCHMARK(BM_GuildGetPostgres)->Unit(benchmark::kMicrosecond);

void BM_GuildCloseWeekMemory(benchmark::State &state) {
    run_close_week(state, std::make_shared<MemoryStore>());
}
BENCHMARK(BM_GuildCloseWeekMemory)->Unit(benchmark::kMillisecond);

void BM_GuildCloseWeekSqlite(benchmark::State &state) {
    server_stores::on_sqlite(state, "guild", run_close_week);
}
BENCHMARK(BM_GuildCloseWeekSqlite)->Unit(benchmark::kMillisecond);

void BM_GuildCloseWeekPostgres(benchmark::State &state) {
    server_stores::on_postgres(state, "guild", run_close_week);
}
BENCHMARK(BM_GuildCloseWeekPostgres)->Unit(benchmark::kMillisecond);

} // namespace
