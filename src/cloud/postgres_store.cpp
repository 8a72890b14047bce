/*
 * Runs the SQL of the server store over one libpq connection and passes documents' change notices
 * between server processes. open() prepares the connection in a fixed order: schema, search path,
 * tables, then LISTEN; any failure closes it and returns null. After that run, one_text, each_row,
 * begin and commit all go through exec, which binds the texts, records success or failure and
 * marks the failures worth another try. Notices sent by announce() wait in the connection until
 * announcements() collects them.
 */
#include "cloud/postgres_store.h"

#include <libpq-fe.h>

#include <cstring>
#include <optional>

namespace {

// Several statements in one string need PQexec, since PQexecParams takes only one. IF NOT EXISTS
// lets each start run them again.
constexpr const char *PG_SCHEMA_SQL =
    "CREATE TABLE IF NOT EXISTS documents(path TEXT PRIMARY KEY, collection TEXT "
    "NOT NULL, ord BIGINT NOT NULL, body TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS documents_by_collection ON documents(collection, ord);"
    "CREATE TABLE IF NOT EXISTS save_slots(account TEXT PRIMARY KEY, body TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS store_keys(key TEXT PRIMARY KEY, value TEXT NOT NULL);";

// PostgreSQL keeps 63 bytes of a name by default. Upper case is refused because the search path
// below gets the name unquoted and would fold it to lower case, while the quoted CREATE SCHEMA
// keeps it as written; the two would then name different schemas.
bool pg_schema_name_ok(const std::string &schema) {
    if (schema.empty() || schema.size() > 63 || (schema[0] >= '0' && schema[0] <= '9'))
        return false;
    for (char c : schema)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// Whether `result` has the status `expected`; the result is cleared.
bool pg_done(PGresult *result, ExecStatusType expected) {
    // A null result, which libpq returns when memory runs out, reads as a fatal error here, and
    // PQclear accepts null.
    const bool ok = PQresultStatus(result) == expected;
    PQclear(result);
    return ok;
}

// `sql` followed by `name` quoted as an identifier; nullopt when libpq cannot quote it.
std::optional<std::string> pg_named(PGconn *conn, const char *sql, const std::string &name) {
    char *quoted = PQescapeIdentifier(conn, name.c_str(), name.size());
    if (!quoted)
        return std::nullopt;
    std::string out = std::string(sql) + quoted;
    PQfreemem(quoted);
    return out;
}

// libpq reports notices ("relation already exists, skipping") on stderr unless told otherwise.
void pg_quiet(void *, const char *) {}

} // namespace

struct PostgresStore::Result {
    PGresult *res;
    explicit Result(PGresult *r) : res(r) {}
    Result(const Result &) = delete;
    Result &operator=(const Result &) = delete;
    ~Result() { PQclear(res); }
    int rows() const { return PQntuples(res); }
    std::string text(int row, int column) const {
        // Taken by length, not up to a NUL. An SQL NULL comes back as an empty string.
        return std::string(PQgetvalue(res, row, column), size_t(PQgetlength(res, row, column)));
    }
};

std::unique_ptr<PostgresStore> PostgresStore::open(const std::string &conninfo, const std::string &schema,
                                                   std::string *error) {
    PGconn *conn = PQconnectdb(conninfo.c_str());
    // The reason is taken by value because PQerrorMessage points into the connection that PQfinish
    // frees. PQfinish does nothing on null, so the out-of-memory case can come through here too.
    auto refuse = [&](std::string why) -> std::unique_ptr<PostgresStore> {
        if (error)
            *error = std::move(why);
        PQfinish(conn);
        return nullptr;
    };
    if (!conn)
        return refuse("out of memory");
    if (PQstatus(conn) != CONNECTION_OK)
        return refuse(PQerrorMessage(conn));
    PQsetNoticeProcessor(conn, pg_quiet, nullptr);
    if (!schema.empty()) {
        if (!pg_schema_name_ok(schema))
            return refuse("schema name must be lower-case letters, digits and '_'");
        // An identifier cannot be a parameter: the name is checked above and quoted by libpq.
        const std::optional<std::string> create = pg_named(conn, "CREATE SCHEMA IF NOT EXISTS ", schema);
        if (!create || !pg_done(PQexec(conn, create->c_str()), PGRES_COMMAND_OK))
            return refuse(PQerrorMessage(conn));
        const char *values[] = {schema.c_str()};
        // The false makes the setting last for the session and not just the current transaction.
        // It has to come before the tables, which are made in the first schema of the path.
        if (!pg_done(PQexecParams(conn, "SELECT set_config('search_path', $1, false)", 1, nullptr, values,
                                  nullptr, nullptr, 0),
                     PGRES_TUPLES_OK))
            return refuse(PQerrorMessage(conn));
    }
    if (!pg_done(PQexec(conn, PG_SCHEMA_SQL), PGRES_COMMAND_OK))
        return refuse(PQerrorMessage(conn));
    // The schema name is checked above; the default schema has a fixed channel.
    const std::string channel = schema.empty() ? std::string("dravik_store") : schema;
    const std::optional<std::string> listen = pg_named(conn, "LISTEN ", channel);
    if (!listen || !pg_done(PQexec(conn, listen->c_str()), PGRES_COMMAND_OK))
        return refuse(PQerrorMessage(conn));
    return std::unique_ptr<PostgresStore>(new PostgresStore(conn, channel));
}

PostgresStore::PostgresStore(pg_conn *conn, std::string channel)
    : conn_(conn), channel_(std::move(channel)) {}

bool PostgresStore::announce(std::string_view path) {
    // The NOTIFY statement takes no parameters, but this function does. Inside a transaction the
    // notice goes out only at commit, and a rollback discards it.
    return run("SELECT pg_notify($1, $2)", {channel_, path});
}

std::vector<std::string> PostgresStore::announcements() {
    std::vector<std::string> paths;
    // One round trip: the database hands over every announcement committed before it answers.
    if (!exec("SELECT 1", {}))
        return paths;
    const int self = PQbackendPID(conn_);
    // PQnotifies only hands out what has already been read from the connection, hence the query
    // before it. Each notice is freed, the skipped ones included.
    while (PGnotify *n = PQnotifies(conn_)) {
        if (n->be_pid != self && n->relname == channel_ && n->extra)
            paths.emplace_back(n->extra);
        PQfreemem(n);
    }
    return paths;
}

PostgresStore::~PostgresStore() {
    PQfinish(conn_);
}

std::unique_ptr<PostgresStore::Result> PostgresStore::exec(const char *sql,
                                                           std::initializer_list<std::string_view> texts) {
    std::vector<std::string> owned;
    owned.reserve(texts.size());
    for (std::string_view t : texts) {
        // Text parameters travel as C strings: a NUL byte would cut the value short.
        if (t.find('\0') != std::string_view::npos) {
            fail("text holds a NUL byte");
            return nullptr;
        }
        owned.emplace_back(t);
    }
    // The pointers are collected only once all copies are in place, since they point into the
    // strings of `owned`. The copies are needed because a string_view need not end in a NUL.
    std::vector<const char *> values;
    for (const std::string &t : owned)
        values.push_back(t.c_str());
    std::unique_ptr<Result> result(new Result(
        PQexecParams(conn_, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0)));
    const ExecStatusType status = PQresultStatus(result->res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const char *state = PQresultErrorField(result->res, PG_DIAG_SQLSTATE);
        // The state is null when the error did not come from the server, such as a lost
        // connection; that is not marked for another try.
        const bool retry = state && (std::strcmp(state, "40001") == 0 || std::strcmp(state, "40P01") == 0);
        fail(std::string("postgres ") + (state ? state : "") + ": " + PQerrorMessage(conn_), retry);
        return nullptr;
    }
    succeed();
    return result;
}

std::optional<std::string> PostgresStore::one_text(const char *sql,
                                                   std::initializer_list<std::string_view> texts) {
    std::unique_ptr<Result> r = exec(sql, texts);
    // Both a failure and an empty result give nullopt; only the failure has gone through fail().
    if (!r || r->rows() == 0)
        return std::nullopt;
    return r->text(0, 0);
}

bool PostgresStore::run(const char *sql, std::initializer_list<std::string_view> texts) {
    return exec(sql, texts) != nullptr;
}

bool PostgresStore::each_row(const char *sql, std::initializer_list<std::string_view> texts,
                             const std::function<void(std::string, std::string)> &row) {
    std::unique_ptr<Result> r = exec(sql, texts);
    if (!r)
        return false;
    // The query must select at least two columns. The whole result is in memory before the first
    // callback.
    for (int i = 0; i < r->rows(); ++i)
        row(r->text(i, 0), r->text(i, 1));
    return true;
}

bool PostgresStore::begin() {
    return exec("BEGIN ISOLATION LEVEL SERIALIZABLE", {}) != nullptr;
}

bool PostgresStore::commit() {
    // A refused commit ends the transaction all the same.
    return exec("COMMIT", {}) != nullptr;
}

void PostgresStore::rollback() {
    // Goes round exec, so neither fail() nor succeed() runs and the record of the statement that
    // caused the rollback stays.
    PGresult *r = PQexec(conn_, "ROLLBACK");
    PQclear(r);
}
