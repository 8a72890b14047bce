// The emulated server's save write (the slot, the save stamp, the board entry and the card, with the
// 2 MB save unpacked to read them) on each store engine, and the desktop game's start-up on its
// SQLite store. The PostgreSQL case needs libpq's PG* settings (scripts/test sets them up); without
// them it reports why and measures nothing.

#include "base/clock.h"
#include "base/digest.h"
#include "base/files.h"
#include "cloud/cloud_backend.h"
#include "cloud/cloud_save_logic.h"
#include "cloud/postgres_store.h"
#include "cloud/server_emulation.h"
#include "cloud/sqlite_store.h"
#include "save_document.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

namespace {

// A saved state whose envelope is about 2 MB: the late-game document with its inventory repeated.
const Dict &big_save_document() {
    // Built once and shared, so packing the large save is not repeated for each benchmark.
    static const Dict doc = [] {
        Dict state = bench_document::document().as_object().at("state").as_object();
        state["highest_stage"] = 1260;
        state["promotion"] = Dict{{"rank", 6}};
        const List inventory = json::list(state, "inventory");
        List &grown = json::list_mut(state, "inventory");
        // The loop reads from the separate copy while it appends to the live list; appending to
        // the list being walked could invalidate the iterators. The list ends four times as long:
        // 100 items become 400.
        for (int copy = 0; copy < 3; ++copy)
            for (const Value &item : inventory)
                grown.push_back(item);
        // The checksum must cover exactly the text stored as payload, so the state is printed once
        // and that string is used for both. Sorted keys make equal states print as equal text.
        const std::string payload = json::print_sorted(state).text;
        const std::string envelope = json::print_sorted(Dict{{"checksum", digest::sha256_hex(payload)},
                                                             {"generation", 1},
                                                             {"payload", payload},
                                                             {"version", 4}})
                                         .text;
        return cloud_save_logic::build_document(envelope, "1.0");
    }();
    return doc;
}

// A working folder that lasts as long as the object. The process id in its name keeps two bench
// programs running at once out of each other's files.
struct TempFolder {
    TempFolder()
        : path(std::filesystem::temp_directory_path() /
               ("dravik_bench_store_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        // Removal takes an error code, so a failure here is ignored and does not throw out of a
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

// One of these variables is enough, and one set to an empty value still counts, since getenv
// returns null only for a missing name.
bool postgres_settings() {
    for (const char *name : {"PGHOST", "PGPORT", "PGDATABASE", "PGSERVICE", "PGHOSTADDR"})
        if (std::getenv(name))
            return true;
    return false;
}

// Best effort: if the connection or the quoting fails, the schema simply stays. PQfinish is still
// needed after a failed connection, because libpq hands out a connection object even then.
void drop_bench_schema(const std::string &schema) {
    PGconn *conn = PQconnectdb("");
    if (PQstatus(conn) == CONNECTION_OK) {
        // A cascading drop sends notices about what it removes, which libpq would print to stderr
        // among the results.
        PQsetNoticeProcessor(
            conn, [](void *, const char *) {}, nullptr);
        // An identifier cannot be passed as a query parameter, so it is quoted into the text. The
        // quoted string belongs to libpq and must be released with PQfreemem.
        char *quoted = PQescapeIdentifier(conn, schema.c_str(), schema.size());
        if (quoted) {
            PQclear(PQexec(conn, (std::string("DROP SCHEMA IF EXISTS ") + quoted + " CASCADE").c_str()));
            PQfreemem(quoted);
        }
    }
    PQfinish(conn);
}

void run_save_writes(benchmark::State &state, std::shared_ptr<ServerStore> store) {
    const Dict &doc = big_save_document();
    if (doc.empty()) {
        state.SkipWithError("the 2 MB save did not pack into a document");
        return;
    }
    ManualClock clock;
    Mock mock(std::make_shared<EmulatedServer>(std::move(store)), clock);
    mock.sign_in(true, true);
    // This comes after sign_in because the path is made from the signed-in uid.
    mock.store().put("users/" + mock.uid, Dict{{"profile", Dict{{"name", "Mira"}}}});
    bool ok = true;
    // Once one reply reports a failure, ok stays false, so a later good write cannot hide it. ok
    // is declared before link and therefore outlives the connection that refers to it.
    auto link = mock.write_done.connect([&](const Dict &d) { ok = ok && json::flag(d, "ok"); });
    for (auto _ : state)
        mock.write_save(doc, "*");
    if (!ok)
        state.SkipWithError("a save write failed");
    // The size is in bytes, so 2097152 is reported as 2.
    state.counters["envelope_MB"] = double(json::whole(doc, "size")) / (1024.0 * 1024.0);
}

void BM_SaveWriteMemory(benchmark::State &state) {
    run_save_writes(state, std::make_shared<MemoryStore>());
}
BENCHMARK(BM_SaveWriteMemory)->Unit(benchmark::kMillisecond);

void BM_SaveWriteSqlite(benchmark::State &state) {
    // Declared before the store so that it is destroyed last, after the database file in it has
    // been let go.
    TempFolder dir;
    std::string error;
    std::shared_ptr<SqliteStore> store =
        SqliteStore::open((dir.path / SqliteStore::STORE_FILE).string(), &error);
    if (!store) {
        state.SkipWithError(error.c_str());
        return;
    }
    run_save_writes(state, std::move(store));
}
BENCHMARK(BM_SaveWriteSqlite)->Unit(benchmark::kMillisecond);

void BM_SaveWritePostgres(benchmark::State &state) {
    if (!postgres_settings()) {
        state.SkipWithError("no PG* settings: PostgreSQL not measured");
        return;
    }
    const std::string schema = "bench_store_" + std::to_string(::getpid());
    std::string error;
    std::shared_ptr<PostgresStore> store = PostgresStore::open("", schema, &error);
    if (!store) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Moving the store gives up this function's share in it, so it can be closed along with the
    // mock before the schema is dropped. A connection still open there could hold locks that block
    // the drop.
    run_save_writes(state, std::move(store));
    drop_bench_schema(schema);
}
BENCHMARK(BM_SaveWritePostgres)->Unit(benchmark::kMillisecond);

// What the desktop game does before its first frame online: open the store file, sign in again and
// read the 2 MB cloud slot back.
void BM_DesktopStartUpSqlite(benchmark::State &state) {
    TempFolder dir;
    RealFileSystem data(dir.path.string());
    ManualClock clock;
    PluginRegistry no_plugin;
    {
        std::unique_ptr<cloud_backend::Backend> first =
            cloud_backend::create(&no_plugin, clock, false, &data);
        first->sign_in(true, true);
        first->write_save(big_save_document(), "*");
    }
    bool found = true;
    for (auto _ : state) {
        // The backend is made and destroyed inside the loop, so closing the store is timed along
        // with opening it.
        std::unique_ptr<cloud_backend::Backend> backend =
            cloud_backend::create(&no_plugin, clock, false, &data);
        // Connected before the read is asked for, so that a reply given during the call is not
        // missed.
        auto link =
            backend->read_done.connect([&](const Dict &d) { found = found && json::flag(d, "exists"); });
        backend->sign_in(false, true);
        backend->read_save();
    }
    if (!found)
        state.SkipWithError("the cloud slot was not found again");
}
BENCHMARK(BM_DesktopStartUpSqlite)->Unit(benchmark::kMillisecond);

} // namespace
