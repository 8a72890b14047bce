#pragma once
// The server store of a deployment: PostgreSQL through libpq, the same tables as the SQLite store.
// A server process holds one connection per store; the game itself never opens one (a client with
// database credentials would bypass every access rule). Transactions run at SERIALIZABLE and are
// tried again when PostgreSQL reports that a concurrent one won (SQLSTATE 40001, or a deadlock).
// Every value reaches SQL as a bound parameter of `PQexecParams`.

#include "cloud/sql_server_store.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

class PostgresStore : public SqlServerStore {
public:
    // Connects with the connection text `conninfo` ("" takes libpq's PG* environment; the password
    // comes from there or the password file and is never logged) and makes the tables when missing,
    // under `schema` when one is given (lower-case letters, digits and '_'). Null with `error` set
    // when that fails.
    static std::unique_ptr<PostgresStore> open(const std::string &conninfo, const std::string &schema = "",
                                               std::string *error = nullptr);
    ~PostgresStore() override;

    std::string engine_name() const override { return "postgres"; }
    // Announcements travel on one notification channel per schema, so stores of different schemas
    // on one database never hear each other; a store skips what its own connection announced.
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
    PostgresStore(pg_conn *conn, std::string channel);
    struct Result;
    // Runs `sql` with `texts` bound as $1, $2, ...; null after a failure, which is recorded.
    std::unique_ptr<Result> exec(const char *sql, std::initializer_list<std::string_view> texts);

    pg_conn *conn_;
    std::string channel_;
};
