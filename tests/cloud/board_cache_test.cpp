// The board cache: which snapshot documents may be used, how long rows stay fresh in memory, that
// the memory never mixes transports or hands out its own rows, and the order of the three layers.

#include "cloud/board_cache.h"

#include "cloud/competitive_fixture.h"

#include <gtest/gtest.h>

using namespace competitive_test;
namespace bc = board_cache;

namespace {

// Ids count up and scores fall by one from 1000, so the rows are already in board order and depend
// on the arguments alone. Two calls with the same prefix agree row for row, and cache_rows(100)
// equals the first 100 rows of cache_rows(250), which the fetch test relies on.
List cache_rows(int n, std::string_view prefix = "r") {
    List rows;
    for (int i = 0; i < n; ++i)
        rows.push_back(Dict{{"_id", std::string(prefix) + std::to_string(i)}, {"score", 1000 - i}});
    return rows;
}

} // namespace

TEST(BoardCache, WhichSnapshotDocumentsMayBeUsed) {
    const int64_t now = NOW;
    struct Case {
        const char *what;
        Dict doc;
        bool usable;
    };
    const List rows = cache_rows(2);
    // Stored times are in milliseconds and the clock is in seconds. Both limits exclude their own
    // value: an age of 5399 s passes and 5400 s fails, 599 s ahead passes and 600 s fails. With
    // 999 ms added, the cut still gives an age of 5400 s, where rounding would give 5399 s and let
    // the document in. An empty list counts as a real board, unlike missing rows.
    const Case cases[] = {
        {"5399 s old", Dict{{"rows", rows}, {"at", (now - 5399) * 1000}}, true},
        {"5400 s old", Dict{{"rows", rows}, {"at", (now - 5400) * 1000}}, false},
        {"the milliseconds are cut, not rounded", Dict{{"rows", rows}, {"at", (now - 5400) * 1000 + 999}},
         false},
        {"599 s ahead", Dict{{"rows", rows}, {"at", (now + 599) * 1000}}, true},
        {"600 s ahead", Dict{{"rows", rows}, {"at", (now + 600) * 1000}}, false},
        {"no time", Dict{{"rows", rows}}, false},
        {"time 0", Dict{{"rows", rows}, {"at", 0}}, false},
        {"time as text", Dict{{"rows", rows}, {"at", "1700000000000"}}, false},
        {"rows not a list", Dict{{"rows", Dict{}}, {"at", now * 1000}}, false},
        {"no rows", Dict{{"at", now * 1000}}, false},
        {"an empty board", Dict{{"rows", List{}}, {"at", now * 1000}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(bc::snapshot_usable(c.doc, now), c.usable);
    }
}

TEST(BoardCache, MemoryRowsAreFreshForTheirTimeAndNeverShared) {
    bc::Table table;
    const uintptr_t real = 1, emulated = 2;
    table.keep(real, "arena/2023-W46/players", cache_rows(3), NOW);
    // The longer lifetime is passed with these rows, while the arena rows above take the default,
    // which the checks below show to be QUERY_TTL_S.
    table.keep(real, "worldboss/2023-W46/entries", cache_rows(2, "w"), NOW, bc::SNAPSHOT_TTL_S);

    EXPECT_EQ(table.take(real, "arena/2023-W46/players", NOW + bc::QUERY_TTL_S - 1)->size(), 3u);
    // A stale take gives nothing but leaves the entry in place: the same key is read again at NOW
    // further down and still has its rows.
    EXPECT_FALSE(table.take(real, "arena/2023-W46/players", NOW + bc::QUERY_TTL_S));
    EXPECT_TRUE(table.take(real, "worldboss/2023-W46/entries", NOW + bc::SNAPSHOT_TTL_S - 1));
    EXPECT_FALSE(table.take(real, "arena/2023-W46/players", NOW - 1))
        << "a clock that went back makes rows stale";
    EXPECT_FALSE(table.take(emulated, "arena/2023-W46/players", NOW)) << "another transport's rows";

    // What is handed out is a copy.
    List taken = *table.take(real, "arena/2023-W46/players", NOW);
    taken[0].as_object()["score"] = -1;
    taken.clear();
    EXPECT_EQ(*table.take(real, "arena/2023-W46/players", NOW), cache_rows(3));

    // The argument is a path prefix and no transport is named. The time asked for is still NOW, at
    // which these rows were fresh a moment ago, so only the drop can explain their absence.
    table.drop("arena/");
    EXPECT_FALSE(table.take(real, "arena/2023-W46/players", NOW));
    EXPECT_TRUE(table.take(real, "worldboss/2023-W46/entries", NOW)) << "the world boss rows stay";
    table.drop();
    EXPECT_EQ(table.size(), 0u);
}

TEST(BoardCache, FetchTriesMemoryThenTheSnapshotThenAQuery) {
    Server s;
    Player p(s);
    // The stored entries score 10 to 12 and the snapshot's rows about 1000, so the rows themselves
    // also show which layer answered.
    const std::string collection = "leaderboard/stage/entries";
    for (int i = 0; i < 3; ++i)
        s.put(collection + "/q" + std::to_string(i), Dict{{"score", 10 + i}});
    // A snapshot already 80 minutes old, holding more rows than asked for.
    s.put("boards/stage", Dict{{"rows", cache_rows(250)}, {"at", (NOW - 80 * 60) * 1000}});
    auto fetch = [&](int64_t limit = 100) {
        return p.answer([&](auto done) { bc::fetch(p.social(), "stage", collection, "score", limit, done); });
    };

    Dict got = fetch();
    EXPECT_EQ(json::text(got, "source"), "snapshot");
    EXPECT_EQ(json::list(got, "rows"), cache_rows(100));
    EXPECT_EQ(bc::take(p.social(), collection)->size(), 100u) << "kept as cut";

    // The snapshot's rows count from when they were stored: another 30 minutes from memory.
    s.set_now(NOW + bc::SNAPSHOT_TTL_S - 1);
    EXPECT_EQ(json::text(fetch(), "source"), "cache");
    // The memory rows end exactly here. The snapshot, 4800 s old at the start, has aged by the
    // same 30 minutes to 6600 s, past the 5400 s limit, so both upper layers fail and the query
    // runs.
    s.set_now(NOW + bc::SNAPSHOT_TTL_S);
    got = fetch();
    EXPECT_EQ(json::text(got, "source"), "query") << "the snapshot is too old by now";
    ASSERT_EQ(json::list(got, "rows").size(), 3u);
    EXPECT_EQ(json::whole(json::list(got, "rows")[0].get_object(), "score"), 12);
    const Dict query = p.mock->sent.back().args;
    EXPECT_EQ(query, (Dict{{"collection", collection}, {"order", "score"}, {"desc", true}, {"limit", 100}}));

    // A failed query is handed on and nothing is kept, so the next fetch asks again.
    bc::drop(p.social());
    p.mock->set_online(false);
    got = fetch();
    EXPECT_FALSE(json::flag(got, "ok", true));
    EXPECT_EQ(json::text(got, "source"), "query");
    EXPECT_FALSE(json::text(got, "error_code").empty());
    p.mock->set_online(true);
    // The count is taken after the failed attempt, so the rise by one belongs to the online fetch
    // alone. The fetch after it answers from memory, which shows that a successful query is kept.
    const int queries = p.mock->count("query", collection);
    EXPECT_EQ(json::text(fetch(), "source"), "query");
    EXPECT_EQ(p.mock->count("query", collection), queries + 1);
    EXPECT_EQ(json::text(fetch(), "source"), "cache");
}

TEST(BoardCache, TwoDevicesKeepTheirOwnRows) {
    Server s;
    Player a(s, "p1");
    Player b(s, "p2");
    // Both players use one server and the same path, so the path cannot tell their rows apart.
    // What differs is the identity of each backend.
    bc::keep(a.social(), "arena/x", cache_rows(2));
    EXPECT_TRUE(bc::take(a.social(), "arena/x"));
    EXPECT_FALSE(bc::take(b.social(), "arena/x"));
    EXPECT_NE(bc::identity(a.node->backend()), bc::identity(b.node->backend()));
}
