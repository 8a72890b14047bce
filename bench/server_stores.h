#pragma once
// What the server benchmarks share: a signed-in device on the emulated server over a given store,
// and the runs of one measurement on a fresh SQLite file or PostgreSQL schema, removed afterwards.
// The PostgreSQL runs need libpq's PG* settings (scripts/test sets them up); without them they
// report why and measure nothing.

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
#include <string_view>

#include <benchmark/benchmark.h>

namespace server_stores {

// A device signed in on the emulated server, with `config` as the app's switches and a profile
// named "Bencher"; the server clock at `t`.
struct BenchServer {
    ManualClock clock;
    std::shared_ptr<EmulatedServer> server;
    std::unique_ptr<Mock> device;
    double t;

    BenchServer(std::shared_ptr<ServerStore> store, const Dict &config, double start)
        : server(std::make_shared<EmulatedServer>(std::move(store))),
          device(std::make_unique<Mock>(server, clock)), t(start) {
        device->sign_in(true, true);
        ServerStore &s = server->store();
        ok_ = s.put("config/app", config) &&
              s.put("users/" + device->uid, Dict{{"profile", Dict{{"name", "Bencher"}}}});
    }
    bool ready() const { return ok_; }
    ServerStore &store() { return server->store(); }
    // The answer of the server function `name`.
    Dict call(std::string_view name, const Dict &data) {
        Dict answer;
        device->op("call", Dict{{"name", name}, {"data", data}}, [&](const Dict &a) { answer = a; });
        return answer;
    }

protected:
    bool ok_ = false;
};

using Run = void (*)(benchmark::State &, std::shared_ptr<ServerStore>);

// `run` over a SQLite store in the temporary folder "dravik_bench_<tag>_<pid>".
inline void on_sqlite(benchmark::State &state, std::string_view tag, Run run) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("dravik_bench_" + std::string(tag) + "_" + std::to_string(::getpid()));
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

// `run` over a PostgreSQL store in the schema "bench_<tag>_<pid>", dropped afterwards.
inline void on_postgres(benchmark::State &state, std::string_view tag, Run run) {
    bool settings = false;
    for (const char *name : {"PGHOST", "PGPORT", "PGDATABASE", "PGSERVICE", "PGHOSTADDR"})
        settings = settings || std::getenv(name);
    if (!settings) {
        state.SkipWithError("no PG* settings: PostgreSQL not measured");
        return;
    }
    const std::string schema = "bench_" + std::string(tag) + "_" + std::to_string(::getpid());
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

} // namespace server_stores
