#pragma once
// Reading a ranking: the rows of a board collection in order of one field, highest first. Every
// ranking the game shows reads through here, because a live query costs one read per row. Rows are
// kept in memory for a while, else taken from the board's snapshot document (which the server keeps
// fresh), else queried. The memory table belongs to one online social node (`OnlineSocial::
// competitive`), keyed by the transport's identity and the collection, so rows of the emulation and of
// the real server never mix. Main thread only.

#include "base/json.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class OnlineSocial;
namespace cloud_backend {
class Backend;
}

namespace board_cache {

// Seconds: rows from a live query stay fresh, rows from a snapshot stay fresh, the oldest snapshot
// still used, and how far ahead of the server's clock a snapshot may be (a clock difference).
inline constexpr int64_t QUERY_TTL_S = 120;
inline constexpr int64_t SNAPSHOT_TTL_S = 1800;
inline constexpr int64_t SNAPSHOT_MAX_AGE_S = 5400;
inline constexpr int64_t SNAPSHOT_AHEAD_S = 600;

// The memory layer: rows by transport and collection, stored at a server time with a time to live.
class Table {
public:
    // The fresh rows of `path`, copied; none when missing, stale or stored "in the future" (the
    // server's clock went back, so the entry's age cannot be trusted).
    std::optional<List> take(uintptr_t transport, std::string_view path, int64_t now_s) const;
    void keep(uintptr_t transport, std::string_view path, const List &rows, int64_t now_s,
              int64_t ttl = QUERY_TTL_S);
    // Forgets every entry whose collection begins with `prefix` ("": all).
    void drop(std::string_view prefix = "");
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        int64_t at = 0;
        int64_t ttl = QUERY_TTL_S;
        List rows;
    };
    std::map<std::pair<uintptr_t, std::string>, Entry> entries_;
};

// What a fetch answers: `ok`, `rows`, `source` ("cache", "snapshot" or "query"), and for a failed
// query the transport's failure fields as they came.
using Done = std::function<void(const Dict &result)>;

// Whether the snapshot document `doc` (`rows`, `at` in milliseconds) may be used at server time `now_s`.
bool snapshot_usable(const Dict &doc, int64_t now_s);

// The identity of a transport in the table (0 for none).
uintptr_t identity(const cloud_backend::Backend *transport);

// The social node's table, through its transport and server time.
std::optional<List> take(OnlineSocial &social, std::string_view path);
void keep(OnlineSocial &social, std::string_view path, const List &rows, int64_t ttl = QUERY_TTL_S);
void drop(OnlineSocial &social, std::string_view prefix = "");

// The board `collection` by `order`, highest first, at most `limit` rows: from memory, else from the
// snapshot document boards/<snapshot_key>, else a query. `done` is called once. Without a transport it
// answers "unavailable" at once.
void fetch(OnlineSocial &social, std::string_view snapshot_key, std::string_view collection,
           std::string_view order, int64_t limit, Done done);

} // namespace board_cache
