#pragma once
// The server store of a deployment: PostgreSQL through libpq, the same tables as the SQLite store.
// A server process holds one connection per store; the game itself never opens one (a client with
// database credentials would bypass every access rule). Transactions run at SERIALIZABLE and are
// tried again when PostgreSQL reports that a concurrent one won (SQLSTATE 40001, or a deadlock).
// Every value reaches SQL as a bound parameter of `PQexecParams`.

#include "cloud/server_store.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

class PostgresStore : public ServerStore {
public:
    // Connects with the connection text `conninfo` ("" takes libpq's PG* environment; the password
    // comes from there or the password file and is never logged) and makes the tables when missing,
    // under `schema` when one is given (lower-case letters, digits and '_'). Null with `error` set
    // when that fails.
    static std::unique_ptr<PostgresStore> open(const std::string &conninfo, const std::string &schema = "",
                                               std::string *error = nullptr);
    ~PostgresStore() override;

    std::string engine_name() const override { return "postgres"; }
    std::optional<Dict> get(std::string_view path) override;
    bool put(std::string_view path, const Dict &doc) override;
    bool erase(std::string_view path) override;
    std::vector<Dict> rows(std::string_view collection) override;
    Dict slot(std::string_view account) override;
    std::optional<Value> key(std::string_view name) override;
    bool set_key(std::string_view name, const Value &value) override;

protected:
    bool begin() override;
    bool commit() override;
    void rollback() override;
    bool write_slot(std::string_view account, const Dict &doc) override;

private:
    explicit PostgresStore(pg_conn *conn) : conn_(conn) {}
    struct Result;
    // Runs `sql` with `texts` bound as $1, $2, ...; null after a failure, which is recorded.
    std::unique_ptr<Result> exec(const char *sql, std::initializer_list<std::string_view> texts);
    std::optional<std::string> one_text(const char *sql, std::initializer_list<std::string_view> texts);

    pg_conn *conn_;
};
