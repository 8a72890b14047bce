#pragma once
// The three server store engines as test fixtures, for the typed suites that hold every engine to one
// contract. `open()` gives another connection to the same data each time it is called. The PostgreSQL
// engine uses the server libpq's PG* environment names (scripts/test starts a throwaway one) and a
// schema of its own, dropped afterwards; without PG* settings it is skipped with the reason, unless
// DRAVIK_REQUIRE_POSTGRES is set, as scripts/test sets it, where a skip would hide a failure.

#include "cloud/postgres_store.h"
#include "cloud/server_store.h"
#include "cloud/sqlite_store.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace test_support {

inline int store_engine_serial() {
    static std::atomic<int> n{0};
    return ++n;
}

struct MemoryEngine {
    static constexpr const char *NAME = "memory";
    std::string unavailable() const { return ""; }
    std::unique_ptr<ServerStore> open() { return root_.connect(); }

private:
    MemoryStore root_;
};

struct SqliteEngine {
    static constexpr const char *NAME = "sqlite";
    SqliteEngine()
        : dir_(std::filesystem::temp_directory_path() /
               ("dravik_store_" + std::to_string(::getpid()) + "_" + std::to_string(store_engine_serial()))) {
        std::filesystem::create_directories(dir_);
    }
    ~SqliteEngine() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string unavailable() const { return ""; }
    std::string file() const { return (dir_ / SqliteStore::STORE_FILE).string(); }
    const std::filesystem::path &dir() const { return dir_; }
    std::unique_ptr<ServerStore> open() {
        std::string error;
        std::unique_ptr<SqliteStore> store = SqliteStore::open(file(), &error);
        EXPECT_TRUE(store) << error;
        return store;
    }

private:
    std::filesystem::path dir_;
};

struct PostgresEngine {
    static constexpr const char *NAME = "postgres";
    PostgresEngine()
        : schema_("store_test_" + std::to_string(::getpid()) + "_" + std::to_string(store_engine_serial())) {}
    ~PostgresEngine() {
        if (!opened_)
            return;
        PGconn *conn = PQconnectdb("");
        if (PQstatus(conn) == CONNECTION_OK) {
            PQsetNoticeProcessor(
                conn, [](void *, const char *) {}, nullptr);
            char *quoted = PQescapeIdentifier(conn, schema_.c_str(), schema_.size());
            if (quoted) {
                PQclear(PQexec(conn, (std::string("DROP SCHEMA IF EXISTS ") + quoted + " CASCADE").c_str()));
                PQfreemem(quoted);
            }
        }
        PQfinish(conn);
    }
    std::string unavailable() const {
        for (const char *name : {"PGHOST", "PGPORT", "PGDATABASE", "PGSERVICE", "PGHOSTADDR"})
            if (std::getenv(name))
                return "";
        return "PostgreSQL cases skipped: no PG* settings in the environment (scripts/test starts a "
               "throwaway server for them)";
    }
    std::unique_ptr<ServerStore> open() {
        std::string error;
        std::unique_ptr<PostgresStore> store = PostgresStore::open("", schema_, &error);
        EXPECT_TRUE(store) << error;
        opened_ = opened_ || store != nullptr;
        return store;
    }

private:
    std::string schema_;
    bool opened_ = false;
};

// Skips (or, where PostgreSQL is required, fails) a case whose engine cannot run here.
#define DRAVIK_SKIP_UNAVAILABLE_ENGINE(engine)                                                               \
    do {                                                                                                     \
        const std::string why_ = (engine).unavailable();                                                     \
        if (!why_.empty()) {                                                                                 \
            if (std::getenv("DRAVIK_REQUIRE_POSTGRES"))                                                      \
                FAIL() << why_ << ", but DRAVIK_REQUIRE_POSTGRES is set";                                    \
            GTEST_SKIP() << why_;                                                                            \
        }                                                                                                    \
    } while (0)

using StoreEngines = ::testing::Types<MemoryEngine, SqliteEngine, PostgresEngine>;

struct StoreEngineNames {
    template <typename T> static std::string GetName(int) { return T::NAME; }
};

} // namespace test_support
