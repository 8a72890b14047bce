#pragma once
// The desktop game's server store: one SQLite file in the data folder (`STORE_FILE`), so the emulated
// server's accounts, names, mail, guilds and cloud slot outlive a restart. One connection, used on
// the main thread; WAL mode; a transaction is `BEGIN IMMEDIATE`, so it holds the write lock from its
// first read. Every value reaches SQL as a bound parameter.

#include "cloud/sql_server_store.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class SqliteStore : public SqlServerStore {
public:
    static constexpr const char *STORE_FILE = "emulated_server.sqlite3";

    // Opens the store at `file`, making it when missing; null with `error` set when the file cannot
    // be opened or is no store. A file already there is read first without writing (every page, then
    // its tables and their columns), so one that is not a store is refused as it was found.
    static std::unique_ptr<SqliteStore> open(const std::string &file, std::string *error = nullptr);
    ~SqliteStore() override;

    std::string engine_name() const override { return "sqlite"; }
    // Announcements are rows of the shared file, written in the announcing transaction; a store
    // skips what its own connection announced.
    bool announce(std::string_view path) override;
    std::vector<std::string> announcements() override;

protected:
    bool begin() override;
    bool commit() override;
    void rollback() override;
    bool run(const char *sql, std::initializer_list<std::string_view> texts) override;
    std::optional<std::string> one_text(const char *sql,
                                        std::initializer_list<std::string_view> texts) override;
    bool each_row(const char *sql, std::initializer_list<std::string_view> texts,
                  const std::function<void(std::string, std::string)> &row) override;

private:
    explicit SqliteStore(sqlite3 *db);
    // The statement of `sql`, prepared once, reset and with `texts` bound as its 1st, 2nd, ... parameter
    sqlite3_stmt *statement(const char *sql, std::initializer_list<std::string_view> texts);
    bool sqlite_failed(const char *what);

    sqlite3 *db_;
    std::map<const char *, sqlite3_stmt *> statements_;
    // This connection's mark on its announcements, the last announcement read and the file's data
    // version at that read.
    std::string origin_;
    std::string heard_id_ = "0";
    std::string data_version_;
};
