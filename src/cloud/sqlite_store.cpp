/*
 * Runs the shared store statements on one SQLite connection and passes news of changed paths
 * between connections to the same file. Opening goes in stages: an existing file is checked
 * read-only against a schema built in memory, then opened for writing, switched to WAL and given
 * any tables it lacks. After that, run, one_text and each_row all go through statement, which
 * keeps prepared statements until the destructor. Announcements are rows with rising ids; each
 * connection remembers the last id it read and skips rows that carry its own origin.
 */
#include "cloud/sqlite_store.h"

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Run on every open, so each part must be harmless when the object exists; this is also how an
// older file gains later tables. The same text builds the schema that lite_refusal compares
// against. Changing a column here therefore makes existing files refused, since IF NOT EXISTS does
// not alter a table.
constexpr const char *LITE_SCHEMA =
    "CREATE TABLE IF NOT EXISTS documents(path TEXT PRIMARY KEY, collection TEXT NOT "
    "NULL, ord INTEGER NOT NULL, body TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS documents_by_collection ON documents(collection, ord);"
    "CREATE TABLE IF NOT EXISTS save_slots(account TEXT PRIMARY KEY, body TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS store_keys(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS announcements(id INTEGER PRIMARY KEY, origin TEXT NOT NULL, path TEXT NOT "
    "NULL);";

// How many announcements the file keeps; a reader further behind misses the oldest.
constexpr int LITE_ANNOUNCEMENTS_KEPT = 1000;

// How long a statement waits for another connection's write lock.
constexpr int LITE_BUSY_MS = 10000;

// The text is fetched before its byte count, because the fetch may convert the value and the count
// belongs to the converted form. SQL NULL reads as an empty string.
std::string sqlite_column(sqlite3_stmt *stmt, int column) {
    const unsigned char *text = sqlite3_column_text(stmt, column);
    return text
               ? std::string(reinterpret_cast<const char *>(text), size_t(sqlite3_column_bytes(stmt, column)))
               : std::string();
}

// The rows of `sql` with `text` bound as ?1 when given, each as its columns' text; nullopt with `why`
// set on a failure.
std::optional<std::vector<std::vector<std::string>>> lite_rows(sqlite3 *db, const char *sql, std::string &why,
                                                               const std::string *text = nullptr) {
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK ||
        (text &&
         sqlite3_bind_text(stmt, 1, text->data(), int(text->size()), SQLITE_TRANSIENT) != SQLITE_OK)) {
        // The message is copied before finalize, which may change the connection's error. After a
        // failed prepare stmt is null, and finalizing null does nothing.
        why = sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        return std::nullopt;
    }
    std::vector<std::vector<std::string>> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            row.push_back(sqlite_column(stmt, c));
        rows.push_back(std::move(row));
    }
    // The loop also ends on an error, so only SQLITE_DONE means all rows were read; otherwise the
    // partial rows are dropped.
    if (rc != SQLITE_DONE)
        why = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return rows;
}

// Every table and index of a database with the columns of each table, by "type name".
using LiteSchema = std::map<std::string, std::vector<std::vector<std::string>>>;

std::optional<LiteSchema> lite_schema(sqlite3 *db, std::string &why) {
    auto objects = lite_rows(db, "SELECT type, name FROM sqlite_master", why);
    if (!objects)
        return std::nullopt;
    LiteSchema schema;
    for (const std::vector<std::string> &object : *objects) {
        // Keys look like "table documents" or "index documents_by_collection". Anything but a
        // table keeps an empty column list, so it is compared by name only.
        auto &columns = schema[object[0] + " " + object[1]];
        if (object[0] != "table")
            continue;
        auto info =
            lite_rows(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)", why, &object[1]);
        if (!info)
            return std::nullopt;
        columns = std::move(*info);
    }
    return schema;
}

// What the store's own statements make, read from a database in memory.
std::optional<LiteSchema> lite_expected_schema(std::string &why) {
    sqlite3 *db = nullptr;
    std::optional<LiteSchema> schema;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, LITE_SCHEMA, nullptr, nullptr, nullptr) == SQLITE_OK)
        schema = lite_schema(db, why);
    else
        why = db ? sqlite3_errmsg(db) : "no memory database";
    // SQLite can hand out a connection even when opening fails, so it is closed on both paths;
    // closing null does nothing.
    sqlite3_close(db);
    return schema;
}

// Why the database already at `file` is not this store's, or "" when it is one (perhaps of an older
// game, without the later tables) or empty. Looked at read-only: nothing in the file changes, not
// even its journal mode, before it is known to be the store's.
std::string lite_refusal(const std::string &file) {
    std::string why;
    const std::optional<LiteSchema> expected = lite_expected_schema(why);
    if (!expected)
        return why;
    sqlite3 *db = nullptr;
    if (const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr); rc != SQLITE_OK) {
        why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return why;
    }
    // Every page is read: a file cut short or with a damaged page shows here.
    const auto check = lite_rows(db, "PRAGMA quick_check", why);
    // A sound file answers with exactly one row, "ok". Otherwise the rows describe problems and
    // the first is quoted. When the check itself could not run, why is already set.
    if (check && (check->size() != 1 || check->front() != std::vector<std::string>{"ok"}))
        why = "damaged: " + (check->empty() ? std::string() : check->front().front());
    std::optional<LiteSchema> found;
    // The tables are read only when the page check left why empty; otherwise found stays empty and
    // why is returned below.
    if (why.empty())
        found = lite_schema(db, why);
    sqlite3_close(db);
    if (!found)
        return why;
    // Only what the file holds is looked up, not the reverse. A file with just documents and
    // save_slots passes, as does one with no tables, but a single extra table "notes" refuses it.
    for (const auto &[object, columns] : *found) {
        auto it = expected->find(object);
        if (it == expected->end())
            return "not this game's server store: it holds " + object;
        if (it->second != columns)
            return "not this game's server store: " + object + " has other columns";
    }
    return "";
}

} // namespace

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string &file, std::string *error) {
    sqlite3 *db = nullptr;
    // The reason is taken by value, so text owned by the connection, such as sqlite3_errmsg, is
    // copied before the close frees it.
    auto refuse = [&](std::string why) -> std::unique_ptr<SqliteStore> {
        if (error)
            *error = std::move(why);
        sqlite3_close(db);
        return nullptr;
    };
    // With an error code exists does not throw; a path that cannot be examined counts as absent,
    // and the open below reports the trouble.
    std::error_code missing;
    if (std::filesystem::exists(file, missing))
        if (std::string why = lite_refusal(file); !why.empty())
            return refuse(std::move(why));
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
        return refuse(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    // Set before the first statements, since the journal switch and the table creation may already
    // meet another connection's lock. 10000 ms is a wait of up to ten seconds.
    sqlite3_busy_timeout(db, LITE_BUSY_MS);
    char *message = nullptr;
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, &message) != SQLITE_OK ||
        sqlite3_exec(db, LITE_SCHEMA, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string why = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        return refuse(std::move(why));
    }
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<SqliteStore> store(new SqliteStore(db));
    // The store owns the connection from here. Left set, db would be closed by refuse and a second
    // time by the store's destructor.
    db = nullptr;
    // Only what is announced from now on is news to this connection.
    const std::optional<std::string> last =
        store->one_text("SELECT COALESCE(MAX(id), 0) FROM announcements", {});
    const std::optional<std::string> version = store->one_text("PRAGMA data_version", {});
    if (!last || !version)
        return refuse(store->last_error());
    // With no announcements yet, COALESCE makes this "0", below the first id.
    store->heard_id_ = *last;
    store->data_version_ = *version;
    return store;
}

SqliteStore::SqliteStore(sqlite3 *db) : db_(db) {
    // Tells this connection's own announcements from the others' in the shared file.
    unsigned char bytes[8];
    // Eight random bytes become 16 hex digits, high half first: a byte 0x3f adds "3" and then "f".
    sqlite3_randomness(int(sizeof bytes), bytes);
    static constexpr char HEX[] = "0123456789abcdef";
    for (unsigned char b : bytes) {
        origin_ += HEX[b >> 4];
        origin_ += HEX[b & 15];
    }
}

// The insert comes first so that MAX(id) counts the new row. With 1500 as the newest id, rows up
// to 500 go and 501 to 1500 stay. The newest row is never deleted, so ids keep rising and a
// reader's last id stays meaningful.
bool SqliteStore::announce(std::string_view path) {
    return run("INSERT INTO announcements(origin, path) VALUES(?1, ?2)", {origin_, path}) &&
           run("DELETE FROM announcements WHERE id <= (SELECT MAX(id) FROM announcements) - ?1",
               {std::to_string(LITE_ANNOUNCEMENTS_KEPT)});
}

std::vector<std::string> SqliteStore::announcements() {
    std::vector<std::string> paths;
    // The data version moves only when another connection commits, so a quiet file costs no read.
    const std::optional<std::string> version = one_text("PRAGMA data_version", {});
    if (!version || *version == data_version_)
        return paths;
    data_version_ = *version;
    std::string heard = heard_id_;
    // Own rows come back with an empty path instead of being filtered out, so heard moves past
    // them too. The id is bound as text, hence the CAST. The numbered ?1 and ?2 may appear in
    // either order.
    const bool read = each_row("SELECT id, CASE WHEN origin = ?2 THEN '' ELSE path END FROM announcements "
                               "WHERE id > CAST(?1 AS INTEGER) ORDER BY id",
                               {heard_id_, origin_}, [&](std::string id, std::string path) {
                                   heard = std::move(id);
                                   if (!path.empty())
                                       paths.push_back(std::move(path));
                               });
    if (!read)
        return {};
    // Moved only after a complete read, so a broken one does not skip ids.
    heard_id_ = std::move(heard);
    return paths;
}

// Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
// ones.
SqliteStore::~SqliteStore() {
    for (auto &[sql, stmt] : statements_)
        sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

// Returns false in every case, so callers can record and return in one step. A busy or locked
// database sets the second argument of fail, which sets it apart from other errors.
bool SqliteStore::sqlite_failed(const char *what) {
    const int code = sqlite3_errcode(db_);
    fail(std::string(what) + ": " + sqlite3_errmsg(db_), code == SQLITE_BUSY || code == SQLITE_LOCKED);
    return false;
}

// The cache is keyed by the address of the text, not its content, so sql must be a literal that
// outlives the store. Text built at run time could reuse an address and get another statement.
sqlite3_stmt *SqliteStore::statement(const char *sql, std::initializer_list<std::string_view> texts) {
    sqlite3_stmt *&stmt = statements_[sql];
    if (!stmt && sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        stmt = nullptr;
        statements_.erase(sql);
        sqlite_failed("prepare");
        return nullptr;
    }
    // Clearing matters because reset keeps old bindings: a call with fewer texts would otherwise
    // run with values of the previous call.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    int at = 1;
    for (std::string_view text : texts)
        if (sqlite3_bind_text(stmt, at++, text.data(), int(text.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
            sqlite_failed("bind");
            return nullptr;
        }
    return stmt;
}

bool SqliteStore::run(const char *sql, std::initializer_list<std::string_view> texts) {
    sqlite3_stmt *stmt = statement(sql, texts);
    if (!stmt)
        return false;
    const int rc = sqlite3_step(stmt);
    // Reset at once so the finished statement holds no lock. It keeps the error of the failed
    // step, so sqlite_failed still reports the right one.
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        return sqlite_failed("write");
    succeed();
    return true;
}

std::optional<std::string> SqliteStore::one_text(const char *sql,
                                                 std::initializer_list<std::string_view> texts) {
    sqlite3_stmt *stmt = statement(sql, texts);
    if (!stmt)
        return std::nullopt;
    const int rc = sqlite3_step(stmt);
    std::optional<std::string> out;
    // Copied before the reset, which invalidates the column's memory.
    if (rc == SQLITE_ROW)
        out = sqlite_column(stmt, 0);
    sqlite3_reset(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        sqlite_failed("read");
        return std::nullopt;
    }
    succeed();
    return out;
}

// The row handler must not run the same sql, as that would reset the cached statement in the
// middle of this loop. Unlike run and one_text, a full read does not call succeed, so a failure
// the handler recorded for a bad row is not followed by it.
bool SqliteStore::each_row(const char *sql, std::initializer_list<std::string_view> texts,
                           const std::function<void(std::string, std::string)> &row) {
    sqlite3_stmt *stmt = statement(sql, texts);
    if (!stmt)
        return false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        row(sqlite_column(stmt, 0), sqlite_column(stmt, 1));
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE)
        return sqlite_failed("read");
    return true;
}

bool SqliteStore::begin() {
    return run("BEGIN IMMEDIATE", {});
}

bool SqliteStore::commit() {
    if (run("COMMIT", {}))
        return true;
    // A commit that could not finish leaves the transaction open.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

// Goes straight to sqlite3_exec and ignores the result, so neither fail nor succeed is called and
// the failure that led here stays recorded.
void SqliteStore::rollback() {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}
