/*
 * Runs one set of checks against each engine in StoreEngines, so that code written to ServerStore
 * can rely on the same ordering, conflict and rollback behaviour whichever engine is behind it.
 * Each contract test starts from a connection opened by the fixture, and some open further ones
 * from the same engine to see what was really committed. Documents, save slots, named keys and the
 * sequence counter are covered, alone and inside transactions. The last two tests concern SQLite
 * only and check which files it opens or refuses.
 */
#include "support/server_fixture.h"
#include "support/store_engines.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <thread>

using namespace test_support;

// Outside the file's anonymous namespace: the cases derive from it.
template <typename Engine> class ServerStoreContract : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, which is why the bodies use the
    // store without checking it.
    void SetUp() override {
        DRAVIK_SKIP_UNAVAILABLE_ENGINE(engine);
        store = engine.open();
        ASSERT_TRUE(store);
    }
    // Declared before the store so that it is destroyed after it; the connection closes while its
    // engine still exists.
    Engine engine;
    std::unique_ptr<ServerStore> store;
};

TYPED_TEST_SUITE(ServerStoreContract, StoreEngines, StoreEngineNames);

namespace {

// The tests put their documents without an _id field, so the ids gathered here are supplied by
// rows() itself. Their order is kept, as that is what the callers compare.
std::vector<std::string> ids_of(const std::vector<Dict> &rows) {
    std::vector<std::string> ids;
    for (const Dict &row : rows)
        ids.push_back(json::text(row, "_id"));
    return ids;
}

// The checksum inside the document is what later conditional writes are compared with; put_if gets
// the new one from here and the expected old one as a separate argument.
Dict save_doc(std::string_view checksum, int64_t stage = 1) {
    return Dict{{"checksum", checksum}, {"summary", Dict{{"stage", stage}}}};
}

} // namespace

TYPED_TEST(ServerStoreContract, DocumentsRoundTripAsWritten) {
    ServerStore &s = *this->store;
    ASSERT_TRUE(load_server_fixture(s)) << s.last_error();
    const Dict fixture = json::rec(server_fixture(), "documents");
    for (const char *path : {"config/app", "broadcasts/spring_gift", "broadcasts/ash_hour"}) {
        SCOPED_TRACE(path);
        std::optional<Dict> got = s.get(path);
        ASSERT_TRUE(got);
        // Same keys in the same order, 2.0 still a real: every engine hands back the same bytes.
        EXPECT_TRUE(json::identical(Value(*got), fixture.at(path)));
    }

    // A missing document is an ordinary empty result, not a failure, so last_error must stay
    // empty.
    EXPECT_FALSE(s.get("config/missing"));
    EXPECT_EQ(s.last_error(), "");

    // Merge changes only the fields it is given: guild must survive, arena is overwritten and chat
    // is added.
    ASSERT_TRUE(s.merge("config/app", Dict{{"arena", false}, {"chat", true}}));
    const Dict merged = s.get("config/app").value_or(Dict{});
    EXPECT_EQ(json::flag(merged, "guild"), true);
    // The default of true means a lost arena field fails the check instead of passing as false.
    EXPECT_EQ(json::flag(merged, "arena", true), false);
    EXPECT_EQ(json::flag(merged, "chat"), true);
    ASSERT_TRUE(s.merge("users/u1/server/state", Dict{{"strikes", 1}}));
    EXPECT_EQ(json::whole(s.get("users/u1/server/state").value_or(Dict{}), "strikes"), 1);

    // Unlike merge, put replaces the whole document, so a single field is left of everything
    // written before.
    ASSERT_TRUE(s.put("config/app", Dict{{"guild", false}}));
    EXPECT_EQ(s.get("config/app").value_or(Dict{}).size(), 1u);
    ASSERT_TRUE(s.erase("config/app"));
    EXPECT_FALSE(s.get("config/app"));
    // Erasing what is already gone still succeeds, so callers may repeat an erase.
    EXPECT_TRUE(s.erase("config/app"));

    EXPECT_FALSE(s.key("online"));
    ASSERT_TRUE(s.set_key("online", Value(false)));
    ASSERT_TRUE(s.set_key("clock", Value(1700000000.5)));
    // A key holding false must come back as a value and not look like a key that was never set.
    EXPECT_TRUE(json::identical(s.key("online").value_or(Value()), Value(false)));
    EXPECT_TRUE(json::identical(s.key("clock").value_or(Value()), Value(1700000000.5)));
    EXPECT_EQ(s.next_seq(), 1);
    EXPECT_EQ(s.next_seq(), 2);

    // A second connection sees what the first committed.
    std::unique_ptr<ServerStore> other = this->engine.open();
    ASSERT_TRUE(other);
    // The third number, though this connection has never asked before: the counter lives in the
    // store and not in the connection.
    EXPECT_EQ(other->next_seq(), 3);
    EXPECT_TRUE(other->get("broadcasts/ash_hour"));
}

TYPED_TEST(ServerStoreContract, RowsFollowTheStoreOrder) {
    ServerStore &s = *this->store;
    // Written out of id order so that sorting by id would show up; created_at is the digit in the
    // id, giving 3, 1 and 2.
    for (const char *id : {"m3", "m1", "m2"})
        ASSERT_TRUE(s.put(std::string("users/u1/mail/") + id, Dict{{"created_at", id[1] - '0'}}));
    // Neither deeper, shallower nor a look-alike collection belongs to it.
    ASSERT_TRUE(s.put("users/u1/mail/m1/parts/p", Dict{{"created_at", 9}}));
    ASSERT_TRUE(s.put("users/u1/mailbox/x", Dict{{"created_at", 9}}));
    ASSERT_TRUE(s.put("users/u1", Dict{{"created_at", 9}}));
    EXPECT_EQ(ids_of(s.rows("users/u1/mail")), (std::vector<std::string>{"m3", "m1", "m2"}));

    // A replaced document keeps its place; one written again after an erase goes last.
    ASSERT_TRUE(s.put("users/u1/mail/m1", Dict{{"created_at", 7}}));
    ASSERT_TRUE(s.erase("users/u1/mail/m3"));
    ASSERT_TRUE(s.put("users/u1/mail/m3", Dict{{"created_at", 3}}));
    const std::vector<Dict> rows = s.rows("users/u1/mail");
    EXPECT_EQ(ids_of(rows), (std::vector<std::string>{"m1", "m2", "m3"}));
    EXPECT_EQ(json::whole(rows[0], "created_at"), 7);
    EXPECT_TRUE(s.rows("users/u2/mail").empty());
    // Only u1 itself is listed, once, although many deeper paths begin with it.
    EXPECT_EQ(ids_of(s.rows("users")), (std::vector<std::string>{"u1"}));

    struct Case {
        const char *field;
        double value;
        int64_t count;
    };
    // The fourth document has no created_at and counts as 0 for that field. With 7, 2, 3 and that
    // 0, two values exceed 2 and all four exceed -1. The comparison is strict, so nothing is
    // greater than 7, nor a missing field greater than 0.
    ASSERT_TRUE(s.put("users/u1/mail/m4", Dict{{"other", 1}}));
    const Case cases[] = {{"created_at", 2, 2}, {"created_at", 2.5, 2}, {"created_at", -1, 4},
                          {"created_at", 7, 0}, {"missing", -0.5, 4},   {"missing", 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " > " + std::to_string(c.value));
        EXPECT_EQ(s.count_greater("users/u1/mail", c.field, c.value), c.count);
    }
}

TYPED_TEST(ServerStoreContract, SlotWritesOnlyOverTheExpectedChecksum) {
    ServerStore &s = *this->store;
    EXPECT_TRUE(s.slot("acct").empty());
    using W = ServerStore::SlotWrite;
    struct Step {
        const char *checksum, *expected;
        W outcome;
        const char *current;
    };
    // The order matters, as each step meets the slot left by the one before. An empty expectation
    // fits only an empty slot, so c1 is written and c2 then conflicts. The star accepts whatever
    // is stored, which lets c2 in; c3 over c2 fits, and c4 over c2 finds c3.
    const Step steps[] = {
        {"c1", "", W::Written, ""},  {"c2", "", W::Conflict, "c1"}, {"c2", "zz", W::Conflict, "c1"},
        {"c2", "*", W::Written, ""}, {"c3", "c2", W::Written, ""},  {"c4", "c2", W::Conflict, "c3"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(std::string(step.checksum) + " over " + step.expected);
        const ServerStore::SlotResult r = s.put_if("acct", save_doc(step.checksum), step.expected);
        EXPECT_EQ(r.outcome, step.outcome);
        // Only a conflict reports the stored checksum; the blanks in the Written rows are not
        // compared.
        if (step.outcome == W::Conflict) {
            EXPECT_EQ(r.current, step.current);
        }
    }
    EXPECT_EQ(json::text(s.slot("acct"), "checksum"), "c3");
    EXPECT_TRUE(s.slot("someone_else").empty());
}

TYPED_TEST(ServerStoreContract, RolledBackTransactionLeavesNothing) {
    ServerStore &s = *this->store;
    ASSERT_TRUE(s.put("keep/me", Dict{{"v", 1}}));
    // Returning false asks for the rollback. The callback makes each kind of write first, so a
    // kind left outside the transaction would be noticed below.
    const bool committed = s.transaction([&] {
        EXPECT_TRUE(s.in_transaction());
        s.put("keep/me", Dict{{"v", 2}});
        s.put("gone/doc", Dict{{"v", 1}});
        s.put_if("acct", save_doc("c1"), "");
        s.set_key("writes", Value(5));
        s.next_seq();
        return false;
    });
    EXPECT_FALSE(committed);
    EXPECT_FALSE(s.in_transaction());
    EXPECT_EQ(json::whole(s.get("keep/me").value_or(Dict{}), "v"), 1);
    EXPECT_FALSE(s.get("gone/doc"));
    EXPECT_TRUE(s.slot("acct").empty());
    EXPECT_FALSE(s.key("writes"));
    EXPECT_FALSE(s.key("seq"));

    // An inner transaction that fails takes the outer one down with it.
    const bool outer = s.transaction([&] {
        s.put("gone/doc", Dict{{"v", 1}});
        // The inner result is ignored and the outer callback returns true, yet nothing may be
        // committed: a caller cannot keep half of a nested failure by overlooking it.
        s.transaction([] { return false; });
        return true;
    });
    EXPECT_FALSE(outer);
    EXPECT_FALSE(s.get("gone/doc"));

    // Chaining the writes with && turns a failed write into a false return, and so into a rollback
    // of the others.
    ASSERT_TRUE(s.transaction([&] {
        return s.put("made/doc", Dict{{"v", 3}}) && s.set_key("writes", Value(1));
    }));
    std::unique_ptr<ServerStore> other = this->engine.open();
    ASSERT_TRUE(other);
    EXPECT_EQ(json::whole(other->get("made/doc").value_or(Dict{}), "v"), 3);
}

TYPED_TEST(ServerStoreContract, TwoConnectionsRacingOneConditionalWriteGiveOneConflict) {
    // Each thread gets its own connection, opened before either starts, and writes only its own
    // result. The results are read after both joins, so they need no lock.
    std::unique_ptr<ServerStore> a = this->engine.open(), b = this->engine.open();
    ASSERT_TRUE(a && b);
    ServerStore::SlotResult ra, rb;
    std::thread ta([&] { ra = a->put_if("acct", save_doc("from_a"), ""); });
    std::thread tb([&] { rb = b->put_if("acct", save_doc("from_b"), ""); });
    ta.join();
    tb.join();
    using W = ServerStore::SlotWrite;
    // Which thread wins is up to the scheduler, so both orders pass. Two Written results would
    // mean one save was silently lost, and any other outcome prints both errors.
    ASSERT_TRUE((ra.outcome == W::Written && rb.outcome == W::Conflict) ||
                (ra.outcome == W::Conflict && rb.outcome == W::Written))
        << a->last_error() << " / " << b->last_error();
    const std::string winner = ra.outcome == W::Written ? "from_a" : "from_b";
    // The loser must be told the winner's checksum, which the fixture's own connection then
    // confirms as the stored one.
    EXPECT_EQ(ra.outcome == W::Conflict ? ra.current : rb.current, winner);
    EXPECT_EQ(json::text(this->store->slot("acct"), "checksum"), winner);
}

TYPED_TEST(ServerStoreContract, QuotesAndCommentMarksReadBackLiterally) {
    ServerStore &s = *this->store;
    // Quotes, semicolons and comment marks are ordinary characters in a path segment; only the
    // slashes divide it, here into users, one odd user id and mail.
    const std::string collection = "users/o'brien\"; DROP TABLE documents; --/mail";
    const std::string path = collection + "/x' OR '1'='1";
    const std::string account = "acct'); DELETE FROM save_slots; --";
    const Dict doc{{"text", "it's \"quoted\"; -- not a comment"}};
    ASSERT_TRUE(s.put(path, doc)) << s.last_error();
    // This document and the slot named other are bystanders: if text from a path or account were
    // run as SQL, they would be the ones changed or lost.
    ASSERT_TRUE(s.put("users/plain/mail/y", doc));
    EXPECT_TRUE(json::identical(Value(s.get(path).value_or(Dict{})), Value(doc)));
    // Exactly one row: the id is no condition, and the other user's mail is not drawn in.
    EXPECT_EQ(ids_of(s.rows(collection)), (std::vector<std::string>{"x' OR '1'='1"}));
    EXPECT_EQ(s.put_if(account, save_doc("c'1"), "").outcome, ServerStore::SlotWrite::Written);
    EXPECT_EQ(s.put_if("other", save_doc("c2"), "").outcome, ServerStore::SlotWrite::Written);
    EXPECT_EQ(json::text(s.slot(account), "checksum"), "c'1");
    ASSERT_TRUE(s.set_key("k'; --", Value("v")));
    EXPECT_TRUE(json::identical(s.key("k'; --").value_or(Value()), Value("v")));
    ASSERT_TRUE(s.erase(path));
    EXPECT_TRUE(s.get("users/plain/mail/y"));
    EXPECT_FALSE(s.slot("other").empty());
}

// An empty file is a new store, and a store of an older game, without the later tables, opens and
// gains them; what it held stays.
TEST(SqliteStoreFile, AnEmptyFileOrAnOlderStoreOpens) {
    {
        SqliteEngine engine;
        { std::ofstream out(engine.file(), std::ios::binary); }
        std::string error;
        std::unique_ptr<SqliteStore> store = SqliteStore::open(engine.file(), &error);
        ASSERT_TRUE(store) << error;
        EXPECT_TRUE(store->put("config/app", Dict{{"a", 1}}));
    }
    SqliteEngine engine;
    {
        // The inner block closes this connection before the file is altered through a plain SQLite
        // handle.
        std::unique_ptr<SqliteStore> store = SqliteStore::open(engine.file());
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->put("config/app", Dict{{"a", 1}}));
    }
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(engine.file().c_str(), &db), SQLITE_OK);
    // Dropping one table from a new store gives the shape of an older one. The set_key at the end
    // can work only once the table is back, and the document shows that the rest was kept.
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE store_keys", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    std::string error;
    std::unique_ptr<SqliteStore> store = SqliteStore::open(engine.file(), &error);
    ASSERT_TRUE(store) << error;
    EXPECT_TRUE(store->get("config/app"));
    EXPECT_TRUE(store->set_key("online", Value(true))) << store->last_error();
}

TEST(SqliteStoreFile, AFileThatIsNoStoreIsRefused) {
    SqliteEngine engine;
    {
        // The block closes the stream, so the text is on disk before the store tries to open it.
        std::ofstream out(engine.file(), std::ios::binary);
        out << "this is no database, only text that is long enough to be looked at as one";
    }
    std::string error;
    EXPECT_FALSE(SqliteStore::open(engine.file(), &error));
    EXPECT_NE(error, "");
    // SQLite creates a missing file but not a missing folder, so this open has to fail as well.
    EXPECT_FALSE(SqliteStore::open((engine.dir() / "missing_folder" / "store.sqlite3").string(), &error));
}
