/*
 * Turns documents, save slots and keys into JSON text and back around a fixed set of SQL
 * statements, which the engine's run, one_text and each_row carry out. Writes print first and
 * reach the database only when that worked; reads fetch text and then parse it. Text that cannot
 * be parsed is recorded through fail and then answered like an absent value, so a caller that must
 * tell damage from absence has to look at the recorded failure.
 */
#include "cloud/sql_server_store.h"

namespace {

// In each statement here $1, $2 and $3 first appear in that order. SQLite needs this: a statement
// that named $2 first would get its values swapped there.
constexpr const char *SQL_GET = "SELECT body FROM documents WHERE path = $1";
// A new document goes after the last of its collection; a replaced one keeps its place.
constexpr const char *SQL_PUT =
    "INSERT INTO documents(path, collection, ord, body) VALUES($1, $2, (SELECT COALESCE(MAX(ord), 0) + 1 "
    "FROM documents WHERE collection = $2), $3) ON CONFLICT(path) DO UPDATE SET body = excluded.body";
constexpr const char *SQL_ERASE = "DELETE FROM documents WHERE path = $1";
// Rows with equal ord fall back to path, so the order is the same on every read.
constexpr const char *SQL_ROWS = "SELECT path, body FROM documents WHERE collection = $1 ORDER BY ord, path";
constexpr const char *SQL_SLOT = "SELECT body FROM save_slots WHERE account = $1";
constexpr const char *SQL_WRITE_SLOT = "INSERT INTO save_slots(account, body) VALUES($1, $2) ON "
                                       "CONFLICT(account) DO UPDATE SET body = excluded.body";
constexpr const char *SQL_KEY = "SELECT value FROM store_keys WHERE key = $1";
constexpr const char *SQL_SET_KEY =
    "INSERT INTO store_keys(key, value) VALUES($1, $2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";

} // namespace

std::optional<Dict> SqlServerStore::document_of(const std::string &body, std::string_view what,
                                                std::string_view name) {
    json::Parsed parsed = json::parse_object(body);
    if (!parsed.ok()) {
        fail(std::string(what) + std::string(name));
        return std::nullopt;
    }
    return std::move(parsed.value.get_object());
}

std::optional<std::string> SqlServerStore::printed(const Value &v, std::string_view what,
                                                   std::string_view name) {
    json::Printed text = json::print(v);
    if (!text.ok()) {
        fail(std::string(what) + std::string(name));
        return std::nullopt;
    }
    return std::move(text.text);
}

std::optional<Dict> SqlServerStore::get(std::string_view path) {
    const std::optional<std::string> body = one_text(SQL_GET, {path});
    return body ? document_of(*body, "unreadable document at ", path) : std::nullopt;
}

// Prints before any SQL runs, so a document that cannot be printed leaves the stored one
// untouched. With ord values 1, 2 and 5 in a collection a new path gets 6; the first in an empty
// collection gets 0 + 1 = 1.
bool SqlServerStore::put(std::string_view path, const Dict &doc) {
    const std::optional<std::string> body = printed(Value(doc), "document cannot be printed: ", path);
    return body && run(SQL_PUT, {path, server_collection_of(path), *body});
}

bool SqlServerStore::erase(std::string_view path) {
    return run(SQL_ERASE, {path});
}

// The _id is the path without its collection and slash: "players/abc" in "players" drops 7 + 1
// characters and leaves "abc", while an empty collection keeps the whole path. It is set after
// parsing, so it replaces any _id in the body.
std::vector<Dict> SqlServerStore::rows(std::string_view collection) {
    std::vector<Dict> out;
    each_row(SQL_ROWS, {collection}, [&](const std::string &path, const std::string &body) {
        std::optional<Dict> row = document_of(body, "unreadable document at ", path);
        // An unreadable row is left out and the read goes on with the next.
        if (!row)
            return;
        (*row)["_id"] = std::string_view(path).substr(collection.empty() ? 0 : collection.size() + 1);
        out.push_back(std::move(*row));
    });
    return out;
}

Dict SqlServerStore::slot(std::string_view account) {
    const std::optional<std::string> body = one_text(SQL_SLOT, {account});
    // An absent slot and an unreadable one both come back as an empty Dict.
    return body ? document_of(*body, "unreadable save slot", "").value_or(Dict{}) : Dict{};
}

bool SqlServerStore::write_slot(std::string_view account, const Dict &doc) {
    // The empty name keeps the account out of the recorded failure.
    const std::optional<std::string> body = printed(Value(doc), "save document cannot be printed", "");
    return body && run(SQL_WRITE_SLOT, {account, *body});
}

std::optional<Value> SqlServerStore::key(std::string_view name) {
    std::optional<std::string> text = one_text(SQL_KEY, {name});
    if (!text)
        return std::nullopt;
    // A key may hold any JSON value, not only an object, so document_of does not fit here.
    json::Parsed parsed = json::parse(*text);
    if (!parsed.ok()) {
        fail("unreadable store key " + std::string(name));
        return std::nullopt;
    }
    return std::move(parsed.value);
}

bool SqlServerStore::set_key(std::string_view name, const Value &value) {
    const std::optional<std::string> text = printed(value, "store key cannot be printed: ", name);
    return text && run(SQL_SET_KEY, {name, *text});
}
