/*
 * Answers ranking requests from the first source that can serve them: rows kept in memory, then a
 * prepared snapshot document, then a live query. `fetch` walks these in order and keeps what a
 * usable snapshot or a successful query returned, each with its own lifetime, so later calls are
 * served from memory. The table belongs to the social node's competitive state, and its keys pair
 * the backend's address with a path, so rows from one backend are not served for another.
 */
#include "cloud/board_cache.h"

#include "cloud/cloud_backend.h"
#include "cloud/cloud_sync.h"
#include "cloud/online_social.h"

#include <cmath>

namespace board_cache {

// Rows kept at second 100 with a lifetime of 60 are served through 159 and refused from 160. A
// negative age, after the clock was set back, also counts as a miss. Expired entries stay in the
// map until overwritten or dropped.
std::optional<List> Table::take(uintptr_t transport, std::string_view path, int64_t now_s) const {
    const auto found = entries_.find({transport, std::string(path)});
    if (found == entries_.end())
        return std::nullopt;
    const Entry &e = found->second;
    const int64_t age = now_s - e.at;
    if (age < 0 || age >= e.ttl)
        return std::nullopt;
    return e.rows;
}

void Table::keep(uintptr_t transport, std::string_view path, const List &rows, int64_t now_s, int64_t ttl) {
    entries_[{transport, std::string(path)}] = Entry{now_s, ttl, rows};
}

// Matches the path only, so it clears entries of every backend; an empty prefix clears the whole
// table.
void Table::drop(std::string_view prefix) {
    std::erase_if(entries_, [&](const auto &e) { return e.first.second.starts_with(prefix); });
}

bool snapshot_usable(const Dict &doc, int64_t now_s) {
    const Value *rows = doc.if_contains("rows");
    if (!rows || !rows->is_array())
        return false;
    // Whole seconds of the snapshot's milliseconds; anything unreadable counts as no time at all.
    const std::optional<double> at_ms = json::finite_of(doc, "at");
    // Saturating keeps an oversized time from overflowing the conversion. A time of 5999 ms
    // becomes 5 s, and zero or less is refused below.
    const int64_t at = at_ms ? json::saturate_int64(std::trunc(*at_ms / 1000.0)) : 0;
    if (at <= 0)
        return false;
    const int64_t age = now_s - at;
    // Both limits are exclusive. A snapshot slightly ahead of the device's clock still passes,
    // since the two clocks may differ.
    return age < SNAPSHOT_MAX_AGE_S && age > -SNAPSHOT_AHEAD_S;
}

// The address serves purely as a key and is never followed back to the backend.
uintptr_t identity(const cloud_backend::Backend *transport) {
    return reinterpret_cast<uintptr_t>(transport);
}

namespace {

cloud_backend::Backend *board_transport(const OnlineSocial &social) {
    return social.sync() ? social.sync()->backend() : nullptr;
}

} // namespace

std::optional<List> take(OnlineSocial &social, std::string_view path) {
    return social.competitive().boards.take(identity(board_transport(social)), path, social.now_s());
}

void keep(OnlineSocial &social, std::string_view path, const List &rows, int64_t ttl) {
    social.competitive().boards.keep(identity(board_transport(social)), path, rows, social.now_s(), ttl);
}

void drop(OnlineSocial &social, std::string_view prefix) {
    social.competitive().boards.drop(prefix);
}

void fetch(OnlineSocial &social, std::string_view snapshot_key, std::string_view collection,
           std::string_view order, int64_t limit, Done done) {
    if (std::optional<List> rows = take(social, collection))
        return done(Dict{{"ok", true}, {"rows", std::move(*rows)}, {"source", "cache"}});
    cloud_backend::Backend *transport = board_transport(social);
    if (!transport) {
        // The failure still carries an empty `rows`, so a caller can read the list without
        // checking first.
        Dict failed = cloud_backend::failure("unavailable");
        failed["rows"] = List{};
        failed["source"] = "query";
        return done(failed);
    }
    // The key and strings are copied here because the replies may come after the caller's views
    // are gone; the fixed key also files the rows under the backend that was asked.
    const uintptr_t id = identity(transport);
    const std::string path(collection);
    const std::string by(order);
    OnlineSocial *owner = &social;
    auto query = [owner, transport, id, path, by, limit, done] {
        transport->op("query", Dict{{"collection", path}, {"order", by}, {"desc", true}, {"limit", limit}},
                      [owner, id, path, done](const Dict &reply) {
                          Dict answer = reply;
                          answer["source"] = "query";
                          // Only a success is kept, so a failed query is tried again on the next
                          // call.
                          if (json::flag(reply, "ok"))
                              owner->competitive().boards.keep(id, path, json::list(reply, "rows"),
                                                               owner->now_s(), QUERY_TTL_S);
                          done(answer);
                      });
    };
    transport->op("get_doc", Dict{{"path", "boards/" + std::string(snapshot_key)}},
                  [owner, id, path, limit, done, query](const Dict &reply) {
                      const Value *data = reply.if_contains("data");
                      const bool read =
                          json::flag(reply, "ok") && json::flag(reply, "exists") && data && data->is_object();
                      // A failed read, an absent document and a stale snapshot all end in the live
                      // query, so a snapshot problem is not itself reported to the caller.
                      if (!read || !snapshot_usable(data->get_object(), owner->now_s()))
                          return query();
                      const List &all = json::list(data->get_object(), "rows");
                      // A negative limit counts as 0, and a limit of 50 on 100 rows takes the
                      // first 50 in the snapshot's own order.
                      const size_t n = std::min(all.size(), size_t(std::max<int64_t>(0, limit)));
                      List rows(all.begin(), all.begin() + std::ptrdiff_t(n));
                      // Keeping must come before the answer, which moves `rows` away.
                      owner->competitive().boards.keep(id, path, rows, owner->now_s(), SNAPSHOT_TTL_S);
                      done(Dict{{"ok", true}, {"rows", std::move(rows)}, {"source", "snapshot"}});
                  });
}

} // namespace board_cache
