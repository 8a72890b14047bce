/*
 * Exercises the emulated server's document operations, from reads, queries and counts to writes,
 * reports, name claims, the sign-in bonus and push registration, checking both the answers and
 * what the store holds. A case seeds documents straight into the store, past the rules, then acts
 * as a signed-in device, whose requests do go through them. The devices of a case share one
 * server, so one account's writes can be tested against another's rights. Server time is the
 * store's "clock" key, set before each typed case and moved by hand. Two plain suites check the
 * name and path rules without a server.
 */
#include "cloud/server_documents.h"

#include "cloud/server_emulation.h"
#include "support/emulated_device.h"
#include "support/server_fixture.h"
#include "support/store_engines.h"

#include <gtest/gtest.h>

using namespace test_support;
namespace docs = server_documents;

namespace {

// Server time of every case: 14 November 2023, 22:13:20 UTC, so 01:13 of the 15th in UTC+3.
constexpr double DOCS_NOW = 1'700'000'000.0;
// 21:00 UTC of the 15th: the next UTC+3 day begins.
constexpr double DOCS_NEXT_DAY = 1'700'082'000.0;

} // namespace

// Outside the file's anonymous namespace: the cases derive from it.
template <typename Engine> class ServerDocuments : public ::testing::Test {
protected:
    // The store must be moved into the server before the clock is set. The local variable hides
    // the method of the same name and is empty after the move, so this->store() is needed to reach
    // the live store.
    void SetUp() override {
        DRAVIK_SKIP_UNAVAILABLE_ENGINE(engine);
        std::unique_ptr<ServerStore> store = engine.open();
        ASSERT_TRUE(store);
        server = std::make_shared<EmulatedServer>(std::move(store));
        ASSERT_TRUE(this->store().set_key("clock", Value(DOCS_NOW)));
    }
    // The account gets no user document. Cases that need a profile, a guild or mail put them in
    // themselves.
    std::unique_ptr<EmulatedDevice> device(std::string_view account) {
        auto d = std::make_unique<EmulatedDevice>(server, clock);
        d->sign_in_as(account);
        return d;
    }
    ServerStore &store() { return server->store(); }
    // Writes directly to the store, so cases can seed documents that no device would be allowed to
    // write.
    void put(const std::string &path, const Dict &doc) { ASSERT_TRUE(store().put(path, doc)) << path; }
    void set_now(double t) { ASSERT_TRUE(store().set_key("clock", Value(t))); }

    // The members are destroyed from last to first, so the engine outlives the server whose store
    // it opened.
    Engine engine;
    ManualClock clock;
    std::shared_ptr<EmulatedServer> server;
};

TYPED_TEST_SUITE(ServerDocuments, StoreEngines, StoreEngineNames);

TYPED_TEST(ServerDocuments, TheGateAnswersInItsOrder) {
    auto me = this->device("u1");
    // This device has not signed in. Even an unknown operation gets "signed_out" from it, so the
    // sign-in is checked before the name of the operation.
    EmulatedDevice out(this->server, this->clock);
    EXPECT_EQ(json::text(out.op("get_doc", Dict{{"path", "config/app"}}), "error_code"), "signed_out");
    EXPECT_EQ(json::text(out.op("nonsense"), "error_code"), "signed_out");

    EXPECT_EQ(json::text(me->op("nonsense"), "error_code"), "unknown_op");
    const Dict call = me->op("call", Dict{{"name", "no_such_function"}});
    EXPECT_EQ(json::text(call, "error_code"), "call_failed");
    EXPECT_EQ(json::text(call, "functions_code"), "NOT_FOUND");
    // Switches off functions alone. The document read just below still works, with an empty error
    // code.
    ASSERT_TRUE(this->store().set_key("functions_down", Value(true)));
    EXPECT_EQ(json::text(me->op("call", Dict{{"name", "session"}}), "functions_code"), "UNAVAILABLE");
    EXPECT_EQ(json::text(me->op("get_doc", Dict{{"path", "config/app"}}), "error_code"), "");

    me->mock.set_online(false);
    struct Case {
        const char *op, *code;
    };
    // Offline, the error code depends on the kind of operation, and an unknown one is treated as a
    // write instead of being answered with "unknown_op". No arguments are sent, because the
    // connection is checked before them.
    for (const Case &c :
         {Case{"call", "call_failed"}, Case{"get_doc", "read_failed"}, Case{"query", "read_failed"},
          Case{"count", "read_failed"}, Case{"set_doc", "write_failed"}, Case{"chat_send", "write_failed"},
          Case{"nonsense", "write_failed"}}) {
        SCOPED_TRACE(c.op);
        const Dict answer = me->op(c.op);
        EXPECT_EQ(json::text(answer, "error_code"), c.code);
        EXPECT_EQ(json::text(answer, "firestore_code"), "UNAVAILABLE");
    }
}

// Almost every path read below has a document behind it, so a denial comes from the rules and not
// from an empty store. The account under test is u1; u2 is a stranger and u10 a look-alike whose
// id begins with the same characters.
TYPED_TEST(ServerDocuments, ReadsOfAnotherAccountsAndTheServersDocumentsAreDenied) {
    ASSERT_TRUE(load_server_fixture(this->store())) << this->store().last_error();
    auto me = this->device("u1");
    const Dict doc{{"n", 1}};
    for (const char *path : {"users/u2",
                             "users/u2/server/state",
                             "users/u2/public/card",
                             "users/u2/public/guild",
                             "users/u2/mail/m1",
                             "users/u1/server/state",
                             "reports/r1",
                             "invite_codes/MABCDEF",
                             "invite_devices/fp01",
                             "accounts/mock-uid-1",
                             "chat_limits/u2",
                             "guild_runs/run1",
                             "names/bob",
                             "leaderboard/stage/entries/u2",
                             "boards/stage",
                             "guild_boss/2023-W46/guilds/G0001",
                             "arena/2023-W46/players/u2",
                             "worldboss/2023-W46",
                             "worldboss/2023-W46/entries/u2",
                             "chat/world/messages/m000001",
                             "chat/g_G0001/messages/m000002",
                             "chat_translations/m1_en",
                             "guild_names/ash",
                             "users/u10/public/card"})
        this->put(path, doc);
    // The other player belongs to a different guild, and u1 to none yet, so the chat of G0001 is
    // closed to u1 during the loop.
    this->put("users/u2/server/guild", Dict{{"gid", "G0002"}});

    struct Case {
        const char *path;
        bool readable;
    };
    // A few of these are easy to get wrong. A missing letter in one's own mail is readable and
    // simply does not exist. Another player's "public" folder opens only for known documents, not
    // for "other". Paths with "..", with an empty part or with nothing at all are denied, and so
    // is "chat/system/messages", which names a collection instead of a document.
    const Case cases[] = {
        {"users/u1/server/state", true},
        {"users/u1/mail/none", true},
        {"users/u2/public/card", true},
        {"users/u2/public/guild", true},
        {"config/app", true},
        {"names/bob", true},
        {"leaderboard/stage/entries/u2", true},
        {"boards/stage", true},
        {"broadcasts/spring_gift", true},
        {"guild_boss/2023-W46/guilds/G0001", true},
        {"arena/2023-W46/players/u2", true},
        {"worldboss/2023-W46/entries/u2", true},
        {"chat/world/messages/m000001", true},
        {"users/u2", false},
        {"users/u2/server/state", false},
        {"users/u2/mail/m1", false},
        {"users/u2/public/other", false},
        {"users/u10/server/state", false},
        {"reports/r1", false},
        {"invite_codes/MABCDEF", false},
        {"invite_devices/fp01", false},
        {"accounts/mock-uid-1", false},
        {"chat_limits/u2", false},
        {"guild_runs/run1", false},
        {"chat/g_G0001/messages/m000002", false},
        {"chat/system/messages", false},
        {"chat_translations/m1_en", false},
        {"guild_names/ash", false},
        {"users/u1/../u2", false},
        {"users//u1", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const Dict answer = me->op("get_doc", Dict{{"path", c.path}});
        if (c.readable) {
            EXPECT_TRUE(json::flag(answer, "ok"));
        } else {
            expect_denied(answer, "read_failed");
            // A denial must not carry a "data" field at all, not even an empty one, so it gives
            // nothing away about the document.
            EXPECT_FALSE(answer.contains("data"));
        }
    }
    const Dict got = me->op("get_doc", Dict{{"path", "users/u2/public/card"}});
    EXPECT_TRUE(json::flag(got, "exists"));
    EXPECT_EQ(json::whole(json::rec(got, "data"), "n"), 1);
    // The id is the last part of the path.
    EXPECT_EQ(json::text(got, "id"), "card");
    // A missing document is a successful read with "exists" set to false, so a client can tell it
    // from a denial.
    const Dict none = me->op("get_doc", Dict{{"path", "users/u1/mail/none"}});
    EXPECT_FALSE(json::flag(none, "exists", true));
    EXPECT_TRUE(json::rec(none, "data").empty());

    // A member reads the guild's chat.
    this->put("users/u1/server/guild", Dict{{"gid", "G0001"}});
    // This path was denied in the loop above. The guild id in the player's own server document is
    // the one thing that changed, so membership is looked up there.
    EXPECT_TRUE(json::flag(me->op("get_doc", Dict{{"path", "chat/g_G0001/messages/m000002"}}), "ok"));
}

// Members and strangers alike may read a guild, but the list of applications is cut out for those
// who can't act on it. The rest of the document still arrives.
TYPED_TEST(ServerDocuments, AGuildsApplicationsShowOnlyToItsLeaderAndVices) {
    const Dict guild{{"name", "Ash"},
                     {"leader", "lead"},
                     {"members", Dict{{"lead", Dict{{"role", "leader"}}},
                                      {"vice", Dict{{"role", "vice"}}},
                                      {"plain", Dict{{"role", "member"}}}}},
                     {"applications", Dict{{"hopeful", Dict{{"name", "Hopeful"}}}}}};
    this->put("guilds/G0001", guild);
    for (const char *account : {"lead", "vice", "plain", "stranger"}) {
        SCOPED_TRACE(account);
        auto d = this->device(account);
        const bool sees = std::string_view(account) == "lead" || std::string_view(account) == "vice";
        const Dict got = d->op("get_doc", Dict{{"path", "guilds/G0001"}});
        ASSERT_TRUE(json::flag(got, "ok"));
        EXPECT_EQ(json::rec(got, "data").contains("applications"), sees);
        EXPECT_EQ(json::text(json::rec(got, "data"), "name"), "Ash");
        // The same guild is read a second way. If only single reads were filtered, a query over
        // the collection would show the applications to everyone.
        const Dict rows = d->op("query", Dict{{"collection", "guilds"}});
        ASSERT_EQ(json::list(rows, "rows").size(), 1u);
        EXPECT_EQ(json::list(rows, "rows")[0].get_object().contains("applications"), sees);
    }
    auto d = this->device("plain");
    // Being a member of the guild does not open documents stored beneath it.
    expect_denied(d->op("get_doc", Dict{{"path", "guilds/G0001/secrets/x"}}), "read_failed");
}

TYPED_TEST(ServerDocuments, QueriesAndCountsKeepToTheReadRulesAndTheirBounds) {
    auto me = this->device("u1");
    // 37 and 120 have no common factor, so the 120 letters get each time from 1000 to 1119 exactly
    // once and in mixed order: the first gets 1037, the second 1074, the fourth 1028. Rows
    // returned in the order of writing would fail the checks below.
    for (int i = 1; i <= 120; ++i)
        this->put("users/u1/mail/m" + std::to_string(i), Dict{{"created_at", 1000 + (i * 37) % 120}});
    const Dict newest =
        me->op("query",
               Dict{{"collection", "users/u1/mail"}, {"order", "created_at"}, {"desc", true}, {"limit", 30}});
    const List &rows = json::list(newest, "rows");
    ASSERT_EQ(rows.size(), 30u);
    for (size_t i = 0; i < rows.size(); ++i) {
        // The 30 newest run from 1119 down to 1090.
        EXPECT_EQ(json::whole(rows[i].get_object(), "created_at"), 1119 - int64_t(i));
        EXPECT_FALSE(json::text(rows[i].get_object(), "_id").empty());
    }
    const Dict oldest =
        me->op("query", Dict{{"collection", "users/u1/mail"}, {"order", "created_at"}, {"limit", 1}});
    EXPECT_EQ(json::whole(json::list(oldest, "rows")[0].get_object(), "created_at"), 1000);

    struct Limit {
        Value asked;
        size_t rows;
    };
    // No limit, or one that is text, gives 50 rows. Numbers are cut to whole ones and held between
    // 1 and 100, so 7.9 gives 7, -5 gives 1 and 500 gives 100. The 120 letters are enough to reach
    // each of these.
    const Limit limits[] = {{Value(), 50},     {Value(0), 1},   {Value(-5), 1},
                            {Value(500), 100}, {Value(7.9), 7}, {Value("30"), 50}};
    for (const Limit &l : limits) {
        SCOPED_TRACE(json::print(l.asked).text);
        Dict args{{"collection", "users/u1/mail"}};
        if (!l.asked.is_null())
            args["limit"] = l.asked;
        EXPECT_EQ(json::list(me->op("query", args), "rows").size(), l.rows);
    }

    // A real letter lies in the stranger's mail, so the denial below can't be mistaken for an
    // empty collection.
    this->put("users/u2/mail/x", Dict{{"amount", 5}});
    for (const char *collection :
         {"users/u2/mail", "users/u10/mail", "users", "users/u1", "reports", "chat_limits", "accounts"}) {
        SCOPED_TRACE(collection);
        expect_denied(me->op("query", Dict{{"collection", collection}}), "read_failed");
        // Counting must be denied wherever reading is. A count over a threshold would otherwise
        // reveal a hidden value step by step.
        expect_denied(me->op("count", Dict{{"collection", collection}, {"field", "amount"}, {"value", 0}}),
                      "read_failed");
    }

    this->put("leaderboard/stage/entries/a", Dict{{"score", 10}});
    this->put("leaderboard/stage/entries/b", Dict{{"score", 30}});
    this->put("leaderboard/stage/entries/c", Dict{{"score", "99"}});
    const Dict count =
        me->op("count", Dict{{"collection", "leaderboard/stage/entries"}, {"field", "score"}, {"value", 5}});
    EXPECT_TRUE(json::flag(count, "ok"));
    // The score "99" is text and is not counted, although it would be above 5 as a number.
    EXPECT_EQ(json::whole(count, "count"), 2);
    // The comparison is strict: above 1109 lie 1110 to 1119, which makes 10. Including 1109 itself
    // would give 11.
    EXPECT_EQ(
        json::whole(
            me->op("count", Dict{{"collection", "users/u1/mail"}, {"field", "created_at"}, {"value", 1109}}),
            "count"),
        10);
}

// A device may write its registration, the claim of a broadcast and the claim of a letter, each
// under its own account and in a fixed shape. Everything else in the table is denied.
TYPED_TEST(ServerDocuments, OnlyThreeKindsOfDocumentMayBeWritten) {
    auto me = this->device("anon-1");
    this->put("users/anon-1/mail/gift", Dict{{"title", "Gift"}, {"amount", 5}});
    this->put("users/anon-1/mail/old", Dict{{"title", "Old"}, {"claimed_at", 5}});
    this->put("users/anon-12/mail/gift", Dict{{"title", "Gift"}});
    // A complete registration that passes. The denied device cases change a field of it or send
    // much less.
    const Dict device{{"token", "t"},    {"platform", "android"}, {"app_version", "1.0"},
                      {"updated_at", 5}, {"lang", "pt_BR"},       {"push", 2}};
    // The same registration without the two optional fields, for the older rules checked at the
    // end.
    Dict bare = device;
    bare.erase("lang");
    bare.erase("push");
    // Takes the document by value, so each call changes a copy and the original stays valid for
    // the next case.
    auto with = [](Dict d, std::string_view key, Value v) {
        d[key] = std::move(v);
        return d;
    };
    struct Case {
        const char *what;
        std::string path;
        Dict doc;
        bool merge, allowed;
    };
    const std::string long_id(65, 'b');
    // The cases share one store and build on each other, so their order counts. The repeated
    // broadcast claim and the repeated mail claim are denied because an earlier row succeeded, and
    // the refused forms of the mail claim have to come before the one that is accepted.
    const std::vector<Case> cases = {
        {"a device with language and push", "users/anon-1/devices/d1", device, false, true},
        {"another language", "users/anon-1/devices/d1", with(device, "lang", "xx"), false, false},
        {"a language that is no text", "users/anon-1/devices/d1", with(device, "lang", 3), false, false},
        {"another push version", "users/anon-1/devices/d1", with(device, "push", 1), false, false},
        {"another platform", "users/anon-1/devices/d1", with(device, "platform", "ios"), false, false},
        {"no platform", "users/anon-1/devices/d1", Dict{{"token", "t"}}, false, false},
        {"an unknown field", "users/anon-1/devices/d1", with(device, "admin", true), false, false},
        {"another account's device", "users/anon-12/devices/d1", device, false, false},
        {"a device id that climbs", "users/anon-1/devices/../x", device, false, false},
        {"a broadcast claim", "users/anon-1/broadcast_claims/spring_gift", Dict{{"at", 5}}, false, true},
        {"the same claim again", "users/anon-1/broadcast_claims/spring_gift", Dict{{"at", 6}}, false, false},
        {"a claim with more", "users/anon-1/broadcast_claims/ash_hour", Dict{{"at", 5}, {"x", 1}}, false,
         false},
        {"a broadcast id of 65 characters", "users/anon-1/broadcast_claims/" + long_id, Dict{{"at", 5}},
         false, false},
        {"a mail claim without merge", "users/anon-1/mail/gift", Dict{{"claimed_at", 9}}, false, false},
        {"a mail claim with more", "users/anon-1/mail/gift", Dict{{"claimed_at", 9}, {"amount", 1e9}}, true,
         false},
        {"a mail claim", "users/anon-1/mail/gift", Dict{{"claimed_at", 9}}, true, true},
        {"the same mail again", "users/anon-1/mail/gift", Dict{{"claimed_at", 10}}, true, false},
        {"a mail claimed before", "users/anon-1/mail/old", Dict{{"claimed_at", 9}}, true, false},
        {"a mail that is not there", "users/anon-1/mail/none", Dict{{"claimed_at", 9}}, true, false},
        {"a mail id with a slash", "users/anon-1/mail/a/b", Dict{{"claimed_at", 9}}, true, false},
        {"a mail of a look-alike account", "users/anon-12/mail/gift", Dict{{"claimed_at", 9}}, true, false},
        {"the player's server state", "users/anon-1/server/state", Dict{{"strikes", 0}}, false, false},
        {"the public card", "users/anon-1/public/card", Dict{{"name", "x"}}, false, false},
        {"the profile", "users/anon-1", Dict{{"profile", Dict{}}}, false, false},
        {"the configuration", "config/app", Dict{{"guild", true}}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Read straight from the store, so it works for paths the device itself may not read.
        const std::optional<Dict> before = this->store().get(c.path);
        const Dict answer = me->op("set_doc", Dict{{"path", c.path}, {"doc", c.doc}, {"merge", c.merge}});
        if (c.allowed) {
            EXPECT_TRUE(json::flag(answer, "ok"));
        } else {
            expect_denied(answer, "write_failed");
            const std::optional<Dict> after = this->store().get(c.path);
            // Two things can go wrong on a denial: a document appears or vanishes, or its content
            // changes. The first is checked here and the second below, where both copies exist.
            EXPECT_EQ(before.has_value(), after.has_value());
            if (before && after)
                EXPECT_TRUE(json::identical(Value(*before), Value(*after)));
        }
    }
    // A merged claim keeps the mail.
    const Dict mail = this->store().get("users/anon-1/mail/gift").value_or(Dict{});
    EXPECT_EQ(json::whole(mail, "amount"), 5);
    // The later attempt with 10 left no trace: a letter is claimed once and keeps its first time.
    EXPECT_EQ(json::whole(mail, "claimed_at"), 9);

    // Under the legacy rules "lang" and "push" count as unknown fields, so the full registration
    // is denied and the one without them passes.
    ASSERT_TRUE(this->store().set_key(docs::LEGACY_DEVICE_RULES, Value(true)));
    expect_denied(me->op("set_doc", Dict{{"path", "users/anon-1/devices/d2"}, {"doc", device}}),
                  "write_failed");
    EXPECT_TRUE(
        json::flag(me->op("set_doc", Dict{{"path", "users/anon-1/devices/d2"}, {"doc", bare}}), "ok"));
}

TYPED_TEST(ServerDocuments, ServerTimeIsStampedAtAnyDepth) {
    auto me = this->device("u1");
    // The marker is replaced only where it is the whole text. The token merely begins with it and
    // must be stored as sent.
    ASSERT_TRUE(json::flag(me->op("set_doc", Dict{{"path", "users/u1/devices/d1"},
                                                  {"doc", Dict{{"platform", "android"},
                                                               {"updated_at", "__server_time__"},
                                                               {"token", "__server_time__x"}}}}),
                           "ok"));
    const Dict stored = this->store().get("users/u1/devices/d1").value_or(Dict{});
    EXPECT_EQ(json::num(stored, "updated_at"), DOCS_NOW);
    EXPECT_EQ(json::text(stored, "token"), "__server_time__x");

    // Markers inside a list and inside a record within that list are both reached, while other
    // text is left alone. Sorted printing gives the keys a fixed order, so the result can be
    // compared as text.
    Value nested = Dict{{"a", List{Value("__server_time__"), Dict{{"b", "__server_time__"}}}}, {"c", "x"}};
    docs::stamp(nested, 5.5);
    EXPECT_EQ(json::print_sorted(nested).text, R"({"a":[5.5,{"b":5.5}],"c":"x"})");
}

TYPED_TEST(ServerDocuments, ReportsAreCheckedStoredPrivatelyAndLimitedPerDay) {
    auto me = this->device("u1");
    const Dict report{{"reporter", "u1"},
                      {"target_uid", "u2"},
                      {"target_name", "AVeryLongPlayerName99"},
                      {"message_id", "m1"},
                      {"channel", "world"},
                      {"text", "rude"},
                      {"reason", "abuse"},
                      {"created_at", "__server_time__"}};
    // A null value removes the field and any other value replaces it, so one helper makes both the
    // incomplete and the wrong reports.
    auto with = [&](std::string_view key, Value v) {
        Dict d = report;
        if (v.is_null())
            d.erase(key);
        else
            d[key] = std::move(v);
        return d;
    };
    struct Case {
        const char *what;
        Dict doc;
    };
    // Each of these is one change away from a valid report, so the change alone causes the denial.
    const Case refused[] = {
        {"another reporter", with("reporter", "u3")},
        {"no reporter", with("reporter", Value())},
        {"reporting oneself", with("target_uid", "u1")},
        {"no target", with("target_uid", Value())},
        {"an unknown reason", with("reason", "boredom")},
        {"a text of 121 characters", with("text", Value(std::string_view(std::string(121, 't'))))},
        {"a message id with a slash", with("message_id", "a/b")},
        {"a channel that is no id", with("channel", "world/x")},
        {"an unknown field", with("seen_by", "admin")},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.what);
        expect_denied(me->op("add_doc", Dict{{"collection", "reports"}, {"doc", c.doc}}), "write_failed");
    }
    expect_denied(me->op("add_doc", Dict{{"collection", "notes"}, {"doc", report}}), "write_failed");
    // None of the ten denied requests was stored. They do not count against the daily limit
    // either, since the full number of reports still goes through below.
    EXPECT_TRUE(this->store().rows("reports").empty());

    // 120 characters are accepted where 121 were denied, which fixes the limit on both sides.
    const Dict filed =
        me->op("add_doc", Dict{{"collection", "reports"},
                               {"doc", with("text", Value(std::string_view(std::string(120, 't'))))}});
    ASSERT_TRUE(json::flag(filed, "ok"));
    const std::string id = json::text(filed, "id");
    EXPECT_EQ(id.substr(0, 1), "r");
    // The number in the id is the store's "seq" counter as it stands after the report was filed.
    EXPECT_EQ(id, "r" + std::to_string(json::whole(this->store().key("seq").value_or(Value(0)), -1)));
    const Dict stored = this->store().get("reports/" + id).value_or(Dict{});
    // A long name is not a reason to refuse the report: its 21 characters are cut to 16.
    EXPECT_EQ(json::text(stored, "target_name"), "AVeryLongPlayerN");
    EXPECT_EQ(json::num(stored, "created_at"), DOCS_NOW);
    // The reporter cannot read it back, nor can the reported player.
    expect_denied(me->op("get_doc", Dict{{"path", "reports/" + id}}), "read_failed");

    // Starts at 2 because the report filed above is the first of the day.
    for (int i = 2; i <= docs::REPORTS_PER_DAY; ++i)
        ASSERT_TRUE(json::flag(me->op("add_doc", Dict{{"collection", "reports"}, {"doc", report}}), "ok"))
            << i;
    expect_denied(me->op("add_doc", Dict{{"collection", "reports"}, {"doc", report}}), "write_failed");
    EXPECT_EQ(this->store().rows("reports").size(), size_t(docs::REPORTS_PER_DAY));
    // The UTC+3 day turns at 21:00 UTC.
    this->set_now(DOCS_NEXT_DAY - 1);
    // One second before the turn the limit still holds, and at the turn itself it is lifted. That
    // is about 22.8 hours after the first report, so the limit follows the calendar day and is not
    // a rolling 24 hours.
    expect_denied(me->op("add_doc", Dict{{"collection", "reports"}, {"doc", report}}), "write_failed");
    this->set_now(DOCS_NEXT_DAY);
    EXPECT_TRUE(json::flag(me->op("add_doc", Dict{{"collection", "reports"}, {"doc", report}}), "ok"));
}

TEST(ServerNameRule, WhichKeysMayBeClaimed) {
    struct Case {
        const char *key;
        bool ok;
    };
    // A key is lower case and 3 to 16 characters long, without spaces or dashes. Short staff words
    // such as "gm", "dev", "mod" and "cm" are refused alone or followed by digits and underscores,
    // but allowed as the start of a longer word, as in "devil" or "gmx". Words such as "admin",
    // "support" and "system" are refused wherever they appear in the key.
    const Case cases[] = {
        {"bob", true},
        {"Bob", false},
        {"bo", false},
        {"abcdefghijklmnop", true},
        {"abcdefghijklmnopq", false},
        {"bob smith", false},
        {"bob-1", false},
        {"gm_01", false},
        {"gm", false},
        {"dev", false},
        {"dev_", false},
        {"mod123", false},
        {"cm_9_", false},
        {"devil", true},
        {"modest", true},
        {"gmx", true},
        {"supportive", false},
        {"xxadminxx", false},
        {"the_system", false},
        {"morvanetolvar1", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(docs::rules_name(c.key), c.ok);
    }
}

// An account is compared as a whole part of the path. A plain prefix test would take
// "users/anon-12" for a path of "anon-1".
TEST(ServerPaths, SegmentsAndAccountsCompareWhole) {
    EXPECT_TRUE(docs::within_account("users/anon-1", "anon-1"));
    EXPECT_TRUE(docs::within_account("users/anon-1/mail/x", "anon-1"));
    EXPECT_FALSE(docs::within_account("users/anon-12/mail/x", "anon-1"));
    // Paths with ".." are refused instead of being resolved, so a path can't begin in one account
    // and end in another.
    EXPECT_FALSE(docs::within_account("users/anon-1/../anon-12", "anon-1"));
    EXPECT_FALSE(docs::segments("a//b"));
    EXPECT_FALSE(docs::segments("a/"));
    EXPECT_FALSE(docs::segments("a/b c"));
    // A part may have 64 characters at most; 65 are refused here and 64 accepted below. A single
    // bad part makes the whole path invalid.
    EXPECT_FALSE(docs::segments(std::string(65, 'a')));
    EXPECT_TRUE(docs::segments(std::string(64, 'a')));
    EXPECT_EQ(docs::segments("A-z_0/x")->size(), 2u);
}

TYPED_TEST(ServerDocuments, NameClaimsHoldOneNamePerAccount) {
    auto me = this->device("u1");
    auto other = this->device("u2");
    // An empty "old" means the player gives up no earlier name.
    auto claim = [](EmulatedDevice &d, const char *display, const char *lower, const char *old = "") {
        return d.op("name_claim", Dict{{"display", display}, {"lower", lower}, {"old", old}});
    };
    // The name rule is enforced by the claim itself, not just by the function tested on its own
    // above.
    for (const char *key : {"gm_01", "dev", "supportive"}) {
        SCOPED_TRACE(key);
        expect_denied(claim(*me, key, key), "write_failed");
    }
    // Three ways a claim can be malformed: the key is not in lower case, the shown name does not
    // reduce to the key, or the old name is not a valid key but a piece of a path.
    expect_denied(claim(*me, "Bob", "Bob"), "write_failed");
    expect_denied(claim(*me, "Rob", "bob"), "write_failed");
    expect_denied(claim(*me, "Bob", "bob", "../alpha"), "write_failed");
    EXPECT_TRUE(this->store().rows("names").empty());

    const Dict bob = claim(*me, "Bob", "bob");
    ASSERT_TRUE(json::flag(bob, "ok"));
    EXPECT_EQ(json::text(bob, "name"), "Bob");
    const Dict held = this->store().get("names/bob").value_or(Dict{});
    EXPECT_EQ(json::text(held, "uid"), "u1");
    EXPECT_EQ(json::text(held, "name"), "Bob");
    // A successful claim also sets the name in the device's own profile, without a separate step.
    EXPECT_EQ(me->mock.profile_name(), "Bob");

    // The key ignores case, so "BOB" collides with "Bob". A taken name is an ordinary answer and
    // not a denied write, so it carries no store code, and the loser's profile stays empty.
    const Dict taken = claim(*other, "BOB", "bob");
    EXPECT_EQ(json::text(taken, "error_code"), "taken");
    EXPECT_FALSE(taken.contains("firestore_code"));
    EXPECT_EQ(other->mock.profile_name(), "");

    // Claiming again what one holds keeps the claim as it was.
    this->set_now(DOCS_NOW + 50);
    ASSERT_TRUE(json::flag(claim(*me, "BoB", "bob"), "ok"));
    // The clock moved on by 50 seconds, so a claim written anew would show a later time. The
    // spelling in the profile does change.
    EXPECT_EQ(json::num(this->store().get("names/bob").value_or(Dict{}), "created_at"), DOCS_NOW);
    EXPECT_EQ(me->mock.profile_name(), "BoB");

    ASSERT_TRUE(json::flag(claim(*other, "alpha", "alpha"), "ok"));
    // Claiming a new name and giving up the old one happen in the same request, which is what
    // holds an account to one name.
    ASSERT_TRUE(json::flag(claim(*other, "Beta", "beta", "alpha"), "ok"));
    EXPECT_FALSE(this->store().get("names/alpha"));
    EXPECT_TRUE(this->store().get("names/beta"));
    // Another's claim is never deleted as one's old name.
    ASSERT_TRUE(json::flag(claim(*other, "gamma", "gamma", "bob"), "ok"));
    // The claim of "gamma" succeeds, but the old name it mentions belongs to u1 and is left in
    // place.
    EXPECT_EQ(json::text(this->store().get("names/bob").value_or(Dict{}), "uid"), "u1");
    const Dict profile = json::rec(this->store().get("users/u2").value_or(Dict{}), "profile");
    EXPECT_EQ(json::text(profile, "name"), "gamma");
    EXPECT_EQ(json::text(profile, "name_lower"), "gamma");
}

// A guest is denied, and the denial must not mark the bonus as taken, or the player would lose it
// when linking the account later.
TYPED_TEST(ServerDocuments, TheSignInBonusIsForSignedInAccountsOnly) {
    EmulatedDevice guest(this->server, this->clock);
    guest.mock.sign_in_anonymous();
    ASSERT_EQ(guest.mock.provider, "anonymous");
    expect_denied(guest.op("bonus_claim"), "write_failed");
    // Remembered so that the case can tell a linked account from a new one. With a new id the
    // bonus would be untouched anyway and the check would prove nothing.
    const std::string uid = guest.mock.uid;
    EXPECT_FALSE(json::flag(json::rec(this->store().get("users/" + uid).value_or(Dict{}), "profile"),
                            "signin_bonus_claimed"));

    // The guest links its account to Google and keeps its id: the gift is still there to take.
    guest.mock.sign_in(true, true);
    ASSERT_EQ(guest.mock.uid, uid);
    const Dict granted = guest.op("bonus_claim");
    EXPECT_TRUE(json::flag(granted, "granted"));
    EXPECT_FALSE(granted.contains("already"));
    // A repeated claim is answered normally, with "granted" false and "already" true, and not
    // treated as a denied write.
    const Dict again = guest.op("bonus_claim");
    EXPECT_FALSE(json::flag(again, "granted", true));
    EXPECT_TRUE(json::flag(again, "already"));
}

TYPED_TEST(ServerDocuments, PushRegistrationRecordsTheTopic) {
    auto me = this->device("u1");
    const Dict plain = me->op("push_init");
    EXPECT_EQ(json::text(plain, "token"), std::string(docs::PUSH_TOKEN_PREFIX) + "u1");
    // Without a topic the device gets its token and nothing is recorded: the key does not even
    // exist yet.
    EXPECT_FALSE(this->store().key(docs::TOPICS));
    ASSERT_TRUE(json::flag(me->op("push_init", Dict{{"topic", "weekly_ranking"}}), "ok"));
    ASSERT_TRUE(json::flag(me->op("push_init", Dict{{"topic", "weekly_ranking_v2"}}), "ok"));
    const Value topics = this->store().key(docs::TOPICS).value_or(Value());
    // Each entry is keyed by account and topic. The second topic is added beside the first,
    // although its name begins with the whole of the first one.
    EXPECT_EQ(json::print_sorted(topics).text, R"({"u1:weekly_ranking":true,"u1:weekly_ranking_v2":true})");
    // The colon separates account and topic in the stored key, so a topic that contains one would
    // make the key ambiguous.
    expect_denied(me->op("push_init", Dict{{"topic", "a:b"}}), "write_failed");
}
