// The emulated server's session handshake as the cloud sync node reads it: the server time always,
// and on a full session the offline-reward cap since the later of the last save and the last full
// session, and the world number of the app's configuration.

#include "base/log.h"
#include "cloud/emulated_config.h"
#include "cloud/server_emulation.h"
#include "cloud/server_functions.h"
#include "cloud/social_rules.h"
#include "support/emulated_device.h"
#include "support/store_engines.h"
#include "support/store_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace test_support;

namespace {

// One signed-in device with a server of its own, on a clock that the test sets by hand. clock is
// declared before device because members are initialised in declaration order and device is
// constructed with it.
struct Server {
    ManualClock clock;
    Mock device{nullptr, clock};
    Server() {
        // The store's "clock" key is the server's time in seconds, while the answers give
        // milliseconds: 1'000'000 here comes back as server_ms 1'000'000'000.
        EXPECT_TRUE(device.store().set_key("clock", Value(1'000'000.0)));
        device.sign_in(true, true);
    }
    // Calls the function directly with the device, without the op("call") request that the fixture
    // tests further down go through.
    Dict call(const char *mode) { return server_functions::call(device, "session", Dict{{"mode", mode}}); }
};

// No save is written here, so the second cap can only be counted from the first full session:
// 1'007'200 - 1'000'000 = 7200 s. The time session between them is made at the same server time as
// the second full one. Had it been recorded as a session, the cap would be 0.
TEST(ServerSession, AFullSessionCapsTimeAwaySinceTheLastSaveOrSession) {
    Server s;
    Dict first = s.call("full");
    ASSERT_TRUE(json::flag(first, "ok"));
    const Dict &data = json::rec(first, "data");
    EXPECT_EQ(json::num(data, "server_ms"), 1'000'000'000.0);
    // The fallback of -1 tells an answer of 0 from an answer without the field; the world number
    // below is read the same way.
    EXPECT_EQ(json::num(data, "offline_cap_s", -1), 0.0) << "a new account has been away for nothing";
    EXPECT_EQ(json::whole(data, "world", -1), 0);

    ASSERT_TRUE(s.device.store().set_key("clock", Value(1'007'200.0)));
    // The first session ran without this document and answered world 0. The second must pick up
    // the 3, so the configuration is read again and not kept from the first call.
    ASSERT_TRUE(s.device.store().put("config/app", Dict{{"world", 3}}));
    Dict time = s.call("time");
    EXPECT_EQ(json::rec(time, "data").size(), 1u) << "a time session answers the server time only";
    Dict later = s.call("full");
    EXPECT_EQ(json::num(json::rec(later, "data"), "offline_cap_s"), 7200.0);
    EXPECT_EQ(json::whole(json::rec(later, "data"), "world"), 3);
}

// The three refusals share the error_code "call_failed" and differ only in functions_code. The
// request itself is a well-formed full session in each case, so the status comes from the prepared
// state or from the function's name alone.
TEST(ServerSession, RefusalsNameTheirStatus) {
    struct Case {
        const char *what;
        // Runs after the constructor has signed the device in, so a case only has to undo the one
        // thing it is about.
        std::function<void(Server &)> prepare;
        const char *name, *status;
    } cases[] = {
        {"signed out", [](Server &s) { s.device.sign_out(); }, "session", "UNAUTHENTICATED"},
        {"server offline", [](Server &s) { s.device.set_online(false); }, "session", "UNAVAILABLE"},
        {"unknown function", [](Server &) {}, "noSuchThing", "NOT_FOUND"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new server for each case: signing out or going offline would otherwise carry over into
        // the next one.
        Server s;
        c.prepare(s);
        Dict reply = server_functions::call(s.device, c.name, Dict{{"mode", "full"}});
        EXPECT_FALSE(json::flag(reply, "ok"));
        EXPECT_EQ(json::text(reply, "error_code"), "call_failed");
        EXPECT_EQ(json::text(reply, "functions_code"), c.status);
    }
}

} // namespace

// The functions on every store engine. Server time: 14 November 2023, 22:13:20 UTC (01:13 of the
// 15th in UTC+3).
namespace {

// Late on the 14th in UTC but already the 15th in UTC+3. UTC midnight follows 6'400 s later, at
// 1'700'006'400, well before FN_NEXT_DAY, so a count that wrongly changed with the UTC day would
// show up between the two.
constexpr double FN_NOW = 1'700'000'000.0;
// 21:00 UTC of the 15th: the next UTC+3 day.
constexpr double FN_NEXT_DAY = 1'700'082'000.0;
// Both ids are 64 lower-case hexadecimal characters, the form a redeem accepts. The redeem test
// shows that "short" and the upper-case spelling of this id are refused.
constexpr std::string_view FN_DEVICE = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
constexpr std::string_view FN_OTHER_DEVICE =
    "fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210";

} // namespace

// Runs each typed test once per store engine, with a newly opened store behind one emulated
// server. Devices made by device() and guest() share that server, so what one account writes the
// others can meet. Tests change the server's state directly through put() and set_key(), then act
// through a device and compare picture() before and after.
template <typename Engine> class ServerFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        DRAVIK_SKIP_UNAVAILABLE_ENGINE(engine);
        std::unique_ptr<ServerStore> store = engine.open();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // empty server pointer.
        ASSERT_TRUE(store);
        server = std::make_shared<EmulatedServer>(std::move(store));
        // Has to come last, since set_now() reaches the store through server.
        set_now(FN_NOW);
    }
    // The caller owns the device. It is built on the fixture's server and clock, so it should be a
    // local of the test, which is gone before the fixture's members are.
    std::unique_ptr<EmulatedDevice> device(std::string_view account) {
        auto d = std::make_unique<EmulatedDevice>(server, clock);
        d->sign_in_as(account);
        return d;
    }
    // The uid comes from the anonymous sign-in and not from the test, so callers read it from
    // mock.uid.
    std::unique_ptr<EmulatedDevice> guest() {
        auto d = std::make_unique<EmulatedDevice>(server, clock);
        d->mock.sign_in_anonymous();
        EXPECT_FALSE(d->mock.uid.empty());
        return d;
    }
    ServerStore &store() { return server->store(); }
    // An ASSERT in a helper leaves only the helper. The test body still goes on after a failed
    // put, with the path in the message. A put replaces the whole document: the tests rely on
    // fields of an earlier case being gone.
    void put(const std::string &path, const Dict &doc) { ASSERT_TRUE(store().put(path, doc)) << path; }
    void set_now(double t) { ASSERT_TRUE(store().set_key("clock", Value(t))); }
    void set_key(std::string_view key, const Value &v) { ASSERT_TRUE(store().set_key(key, v)) << key; }
    // Takes the state of the store for the given accounts, for no arena week, and for the world
    // chat and two guild channels. Two equal pictures are how the tests show that a call changed
    // nothing, so an account a call might touch must be among the uids.
    Dict picture(std::vector<std::string> uids) {
        return store_picture(store(), StoreScope{std::move(uids), {}, {"world", "g_g1", "g_g2"}});
    }

    // Members are destroyed in reverse order, so the fixture lets go of the server, and with it
    // the store, before the clock and the engine that opened the store.
    Engine engine;
    ManualClock clock;
    std::shared_ptr<EmulatedServer> server;
};

TYPED_TEST_SUITE(ServerFunctions, StoreEngines, StoreEngineNames);

namespace {

// Sends a function call the way a client does, as the device's "call" operation, and returns the
// answer with its "ok", "data" and error fields untouched. fn_data() or fn_refused() then checks
// it.
Dict fn_call(EmulatedDevice &d, std::string_view name, const Dict &data = {}) {
    return d.op("call", Dict{{"name", name}, {"data", data}});
}

// Gives a reference, and callers mostly pass a temporary answer, so the data must be copied or
// read within the same statement. It uses EXPECT because a fatal assertion is only allowed in a
// function returning void; a failed call prints the whole answer and the test goes on.
const Dict &fn_data(const Dict &answer) {
    EXPECT_TRUE(json::flag(answer, "ok")) << json::print(Value(answer)).text;
    return json::rec(answer, "data");
}

void fn_refused(const Dict &answer, std::string_view status) {
    // With true as the fallback, an answer that has no "ok" at all fails here too.
    EXPECT_FALSE(json::flag(answer, "ok", true));
    EXPECT_EQ(json::text(answer, "error_code"), "call_failed");
    EXPECT_EQ(json::text(answer, "functions_code"), status);
}

} // namespace

// The cap starts at the later of two moments. The session is at FN_NOW and the save at FN_NOW +
// 100, so at FN_NOW + 7300 the cap is 7200 s; counted from the session it would be 7300.
TYPED_TEST(ServerFunctions, AFullSessionCapsTimeAwayFromTheLastSaveAndFlagsLargeSkews) {
    auto me = this->device("u1");
    EXPECT_EQ(json::num(fn_data(fn_call(*me, "session", Dict{{"mode", "full"}})), "offline_cap_s", -1), 0.0);
    this->set_now(FN_NOW + 100);
    me->mock.write_save(Dict{{"checksum", "c1"}}, "");
    this->set_now(FN_NOW + 100 + 7200);
    const Dict time = fn_data(fn_call(*me, "session", Dict{{"mode", "time"}}));
    EXPECT_EQ(time.size(), 1u) << "a time session answers the server time only";
    EXPECT_EQ(json::num(time, "server_ms"), (FN_NOW + 7300) * 1000.0);
    EXPECT_EQ(json::num(fn_data(fn_call(*me, "session", Dict{{"mode", "full"}})), "offline_cap_s"), 7200.0);

    // skew is sent as it stands, so a case can hold a value of the wrong type. flags is the number
    // that one full session adds to clock_flags: the limit is 600 s in either direction, and only
    // a finite number counts.
    struct Case {
        const char *what;
        Value skew;
        int64_t flags;
    } cases[] = {
        {"600 s is within the tolerance", Value(600), 0},
        {"601 s is a skew", Value(601), 1},
        {"so is 601 s behind", Value(-601.5), 1},
        {"text is no skew", Value("9999"), 0},
        {"nor is an infinity", Value(std::numeric_limits<double>::infinity()), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Back to zero before each case, since the counter would otherwise add up over the
        // sessions.
        ASSERT_TRUE(this->store().put("users/u1/server/state", Dict{{"clock_flags", 0}}));
        // The data is not needed, but fn_data() checks that the session succeeds: a large or
        // unreadable skew is at most noted and does not refuse the player.
        fn_data(fn_call(*me, "session", Dict{{"mode", "full"}, {"clock_skew_s", c.skew}}));
        EXPECT_EQ(json::whole(this->store().get("users/u1/server/state").value_or(Dict{}), "clock_flags"),
                  c.flags);
    }
    // A time session records nothing.
    const Dict before = this->picture({"u1"});
    // 5000 s is far beyond the tolerance and would raise the counter in a full session, so an
    // unchanged picture shows that the mode alone decides.
    fn_call(*me, "session", Dict{{"mode", "time"}, {"clock_skew_s", 5000}});
    EXPECT_EQ(this->picture({"u1"}), before);
}

// A switch is on only if its value is the boolean true: 1 and the text "true" leave it off and are
// logged. Two switches need more than that. guild_beast also needs guild, and event needs a window
// that can be read. A beast without its guild is off without a log line, an unreadable window is
// off with one.
TYPED_TEST(ServerFunctions, TheFeatureTableReadsOnlyTrueSwitchesAndTheBeastNeedsTheGuild) {
    auto me = this->device("u1");
    const Dict window{{"id", "pale_moon"}, {"shop_days", 3}};
    // on lists the switches expected to be true, with the rest expected false. logged tells
    // whether the session must write a line about config/app.
    struct Case {
        const char *what;
        Dict app;
        std::vector<std::string> on;
        bool logged;
    } cases[] = {
        {"no configuration", Dict{}, {}, false},
        {"guild without beast",
         Dict{{"guild", true}, {"arena", 1}, {"league", "true"}, {"world", 4}},
         {"guild"},
         true},
        {"beast without guild",
         Dict{{"guild_beast", true}, {"world_boss", true}, {"invite", true}},
         {"world_boss", "invite"},
         false},
        {"both",
         Dict{{"guild_beast", true}, {"guild", true}, {"league", true}, {"arena", true}},
         {"guild_beast", "guild", "league", "arena"},
         false},
        {"chat, mail, the Ash Hour and the event with its window",
         Dict{{"chat", true}, {"mail", true}, {"ash_hour", true}, {"event", true}, {"event_window", window}},
         {"chat", "mail", "ash_hour", "event"},
         false},
        {"the event without a window that reads",
         Dict{{"event", true}, {"event_window", Dict{{"id", "Bad/Id"}}}},
         {},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew in each case, so a line logged for one configuration cannot satisfy the check
        // of the next.
        log_line::TestSink sink;
        // Written even when empty, since the put is what clears the switches of the case before.
        this->put("config/app", c.app);
        const Dict data = fn_data(fn_call(*me, "session", Dict{{"mode", "full"}}));
        Dict features;
        // Builds the expected table over all known switches and compares it whole, so a key the
        // answer lacks fails just as a wrong value does.
        for (std::string_view key : emulated_config::SWITCHES)
            features[key] = std::find(c.on.begin(), c.on.end(), key) != c.on.end();
        EXPECT_EQ(json::rec(data, "features"), features);
        // A configuration without a world must answer 0. The fallback of -1 on the answer's side
        // makes a field left out fail.
        EXPECT_EQ(json::whole(data, "world", -1), json::whole(c.app, "world", 0));
        // The event's details are there exactly when its switch came out on, so a client does not
        // get a window for an event that is off.
        EXPECT_EQ(json::rec(data, "event").empty(), !json::flag(features, "event"));
        // One line names every value that cannot be read.
        EXPECT_EQ(sink.contains("config/app"), c.logged);
        // Only the second case has both a log line and an arena value, the number 1. The case
        // named "both" also holds arena, but as true, and logs nothing.
        EXPECT_EQ(sink.contains("arena: not true or false"), c.logged && c.app.contains("arena"));
    }
}

// The answers are tried in a fixed order: guest, already granted, too many strikes, granted. The
// cases let a later reason hold as well, to show which one wins: the guest has 5 strikes and a
// granted gift and still gets "ineligible". Two strikes pass, three do not.
TYPED_TEST(ServerFunctions, TheSignInGiftIsDecidedInItsOrderAndCarriesTheSave) {
    struct Case {
        const char *what;
        bool guest;
        Dict state, profile;
        const char *gift;
    } cases[] = {
        {"a guest, even untrusted and already paid", true, Dict{{"strikes", 5}, {"gift_granted", true}},
         Dict{}, "ineligible"},
        {"granted before, though untrusted now", false, Dict{{"strikes", 5}, {"gift_granted", true}}, Dict{},
         "already"},
        {"the sign-in bonus was claimed", false, Dict{}, Dict{{"signin_bonus_claimed", true}}, "already"},
        {"untrusted", false, Dict{{"strikes", 3}}, Dict{}, "untrusted"},
        {"a Google account", false, Dict{{"strikes", 2}}, Dict{}, "granted"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Only the branch taken is evaluated, so n counts the signed-in cases alone and each gets
        // an account of its own, u1 to u4. No gift or strike carries over.
        std::unique_ptr<EmulatedDevice> d = c.guest ? this->guest() : this->device("u" + std::to_string(++n));
        const std::string uid = d->mock.uid;
        this->put("users/" + uid + "/server/state", c.state);
        this->put("users/" + uid, Dict{{"profile", c.profile}});
        const Dict before = this->picture({uid});
        const Dict data = fn_data(fn_call(*d, "session", Dict{{"gift", true}, {"save_id", "save-7"}}));
        EXPECT_EQ(json::text(data, "gift"), c.gift);
        EXPECT_FALSE(data.contains("features")) << "a gift request is no full session";
        const std::optional<Dict> mail = this->store().get("users/" + uid + "/mail/signin_gift");
        // Compared as a string_view because gift is a const char pointer; a plain != would compare
        // addresses and not the text.
        if (std::string_view(c.gift) != "granted") {
            // A gift that is not granted is still a successful answer, so it takes the picture to
            // show that no mail was sent and no record changed.
            EXPECT_EQ(this->picture({uid}), before);
            continue;
        }
        ASSERT_TRUE(mail);
        EXPECT_EQ(json::text(*mail, "title"), "Account bound");
        EXPECT_EQ(json::text(*mail, "wallet"), "diamond");
        EXPECT_EQ(json::whole(*mail, "amount"), 1000);
        EXPECT_EQ(json::text(*mail, "kind"), "signin_gift");
        EXPECT_EQ(json::text(*mail, "for_save"), "save-7");
        // Asking again for another save is answered "already", and the mail keeps the first save
        // id. The gift is thus bound to one save and cannot be moved or doubled by a second
        // request.
        EXPECT_EQ(
            json::text(fn_data(fn_call(*d, "session", Dict{{"gift", true}, {"save_id", "other"}})), "gift"),
            "already");
        EXPECT_EQ(
            json::text(this->store().get("users/" + uid + "/mail/signin_gift").value_or(Dict{}), "for_save"),
            "save-7");
    }
    // The save id is checked before anything is granted. Text with a path in it and a number are
    // both refused, and the account, which would otherwise qualify, stays as it was.
    auto me = this->device("u_bad");
    const Dict before = this->picture({"u_bad"});
    fn_refused(fn_call(*me, "session", Dict{{"gift", true}, {"save_id", "../slot"}}), "INVALID_ARGUMENT");
    fn_refused(fn_call(*me, "session", Dict{{"gift", true}, {"save_id", 12}}), "INVALID_ARGUMENT");
    EXPECT_EQ(this->picture({"u_bad"}), before);
}

// The code depends on the uid alone: invite_code("u1") gives the same text as the call, and asking
// twice gives it again. The document invite_codes/<code> leads back from the code to the uid,
// which a redeem needs to find the inviter.
TYPED_TEST(ServerFunctions, InviteCodesAreStableAndNeverHoldZeroOrOne) {
    this->put("config/app", Dict{{"invite", true}});
    auto me = this->device("u1");
    const Dict first = fn_data(fn_call(*me, "invite", Dict{{"op", "get"}}));
    const Dict again = fn_data(fn_call(*me, "invite", Dict{{"op", "get"}}));
    const std::string code = json::text(first, "code");
    EXPECT_EQ(code, json::text(again, "code"));
    EXPECT_EQ(code, server_functions::invite_code("u1"));
    EXPECT_EQ(json::text(this->store().get("invite_codes/" + code).value_or(Dict{}), "uid"), "u1");
    // The whole answer is compared, so a field added to it or dropped from it fails here. The
    // account has just been made, which is why redeem_open is true.
    EXPECT_EQ(first, (Dict{{"code", code},
                           {"friends_paid", 0},
                           {"cap", 10},
                           {"stage", 30},
                           {"inviter_diamonds", 5000},
                           {"invitee_diamonds", 3000},
                           {"redeemed", false},
                           {"paid", false},
                           {"invited_by", ""},
                           {"redeem_open", true}}));
    // Samples 300 uids for the shape of a code: seven characters, the first an M, with no 0 or 1
    // and none of the lower-case letters a to f.
    for (int i = 0; i < 300; ++i) {
        const std::string other = server_functions::invite_code("player-" + std::to_string(i));
        ASSERT_EQ(other.size(), 7u);
        EXPECT_EQ(other[0], 'M');
        EXPECT_EQ(other.find_first_of("01abcdef"), std::string::npos) << other;
    }

    // The redeem window closes seven days after the account was made.
    this->set_key("invite_created", Value(Dict{{"u1", FN_NOW - 7 * 86400}}));
    EXPECT_TRUE(json::flag(fn_data(fn_call(*me, "invite", Dict{{"op", "get"}})), "redeem_open"));
    this->set_key("invite_created", Value(Dict{{"u1", FN_NOW - 7 * 86400 - 1}}));
    EXPECT_FALSE(json::flag(fn_data(fn_call(*me, "invite", Dict{{"op", "get"}})), "redeem_open"));
}

// Each refusal comes back as a successful answer with a result word, not as a failed call. The
// cases sit at the edges: 3 strikes are refused and 2 pass, stage 30 is too far and 29 passes, and
// an account of 604'801 s is too late.
TYPED_TEST(ServerFunctions, EveryRedeemResultIsReachable) {
    this->put("config/app", Dict{{"invite", true}});
    auto owner = this->device("owner");
    const std::string code = json::text(fn_data(fn_call(*owner, "invite", Dict{{"op", "get"}})), "code");
    // Respells the code as a player might type it: "MABCDEF" would become " mAB-CDEF ". The redeem
    // must bring this back to the stored code before looking it up.
    const std::string typed =
        " " + std::string(1, char(std::tolower(code[0]))) + code.substr(1, 2) + "-" + code.substr(3) + " ";
    // Ties the second device id to another account, so that the "device_used" case has an owner to
    // run into.
    this->put("invite_devices/" + std::string(FN_OTHER_DEVICE), Dict{{"uid", "someone"}});
    // state is the player's own invite record and created the time the account was made. Accounts
    // such as u1 and u5, and the device id, come back in several cases; that works because a
    // refused redeem writes nothing and the one that succeeds stands last.
    struct Case {
        const char *what;
        std::string account;
        bool guest;
        std::string code;
        std::string_view device;
        Dict state;
        double created;
        const char *result;
        // The player's server record, and when the inviter's account was made (0: no date kept).
        Dict server = {};
        double inviter_created = 0;
    } cases[] = {
        {"an unknown code", "u1", false, "MZZZZZZ", FN_DEVICE, {}, FN_NOW, "bad_code"},
        {"a code that names no document", "u1", false, "M../x", FN_DEVICE, {}, FN_NOW, "bad_code"},
        {"one's own code", "owner", false, code, FN_DEVICE, {}, FN_NOW, "own_code"},
        {"a second redeem", "u2", false, code, FN_DEVICE, Dict{{"invited_by", "x"}}, FN_NOW, "already"},
        {"a guest", "", true, code, FN_DEVICE, {}, FN_NOW, "not_linked"},
        {"an account older than a week",
         "u3",
         false,
         code,
         FN_DEVICE,
         {},
         FN_NOW - 7 * 86400 - 1,
         "too_late"},
        {"an account with three strikes",
         "u7",
         false,
         code,
         FN_DEVICE,
         {},
         FN_NOW,
         "untrusted",
         Dict{{"strikes", 3}}},
        {"a player already at the paying stage",
         "u8",
         false,
         code,
         FN_DEVICE,
         {},
         FN_NOW,
         "too_far",
         Dict{{"baseline", Dict{{"stage", 30}}}}},
        {"an inviter who started later",
         "u9",
         false,
         code,
         FN_DEVICE,
         {},
         FN_NOW - 86400,
         "inviter_newer",
         {},
         FN_NOW - 3600},
        {"a device of another account", "u4", false, code, FN_OTHER_DEVICE, {}, FN_NOW, "device_used"},
        {"no device id", "u5", false, code, "short", {}, FN_NOW, "device_used"},
        {"an upper-case device id",
         "u5",
         false,
         code,
         "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF",
         {},
         FN_NOW,
         "device_used"},
        {"a typed code in lower case with blanks and a hyphen, one stage short and started after the inviter",
         "u6",
         false,
         typed,
         FN_DEVICE,
         {},
         FN_NOW,
         "ok",
         Dict{{"strikes", 2}, {"baseline", Dict{{"stage", 29}}}},
         FN_NOW - 60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<EmulatedDevice> d = c.guest ? this->guest() : this->device(c.account);
        const std::string uid = d->mock.uid;
        // An empty state or server record is not written at all, so most cases also cover an
        // account that has no such document yet.
        if (!c.state.empty())
            this->put("users/" + uid + "/server/invite", c.state);
        if (!c.server.empty())
            this->put("users/" + uid + "/server/state", c.server);
        // The map is built anew and replaces the stored one, so an inviter's date from an earlier
        // case does not linger. In the "inviter_newer" case the player's account is a day old and
        // the owner's an hour; in the "ok" case the owner's is 60 s older than the player's.
        Dict created{{uid, c.created}};
        if (c.inviter_created > 0)
            created["owner"] = c.inviter_created;
        this->set_key("invite_created", Value(created));
        // The owner is in the picture as well, since a redeem concerns both accounts and a refusal
        // must leave the inviter's side alone too.
        const Dict before = this->picture({uid, "owner"});
        const Dict data = fn_data(fn_call(
            *d, "invite", Dict{{"op", "redeem"}, {"code", c.code}, {"device", std::string(c.device)}}));
        EXPECT_EQ(json::text(data, "result"), c.result);
        if (std::string_view(c.result) != "ok") {
            EXPECT_EQ(this->picture({uid, "owner"}), before) << "only a redeem that works changes anything";
            continue;
        }
        // A redeem that works leaves two records: the player's invite document, naming the inviter
        // and not yet paid, and the device id tied to the player's uid, which is what refuses that
        // device to another account.
        const Dict invite = this->store().get("users/" + uid + "/server/invite").value_or(Dict{});
        EXPECT_EQ(json::text(invite, "invited_by"), "owner");
        // The fallback of true makes a record without "paid" fail; it must be written as false.
        EXPECT_FALSE(json::flag(invite, "paid", true));
        EXPECT_EQ(
            json::text(this->store().get("invite_devices/" + std::string(c.device)).value_or(Dict{}), "uid"),
            uid);
        const Dict got = fn_data(fn_call(*d, "invite", Dict{{"op", "get"}}));
        EXPECT_TRUE(json::flag(got, "redeemed"));
        EXPECT_FALSE(json::flag(got, "redeem_open"));
        // The server's document holds the inviter's uid, but the answer does not hand it to the
        // player.
        EXPECT_EQ(json::text(got, "invited_by"), "");
    }
}

// The invite switch must be the boolean true, or even a valid "get" fails with
// FAILED_PRECONDITION. With the switch on, an unknown or absent op is an INVALID_ARGUMENT. Neither
// kind of refusal may create a code or a record for the account.
TYPED_TEST(ServerFunctions, InviteRefusalsChangeNothing) {
    auto me = this->device("u1");
    struct Case {
        const char *what;
        Dict app, data;
        const char *status;
    } cases[] = {
        {"switch absent", Dict{}, Dict{{"op", "get"}}, "FAILED_PRECONDITION"},
        {"switch not exactly true", Dict{{"invite", 1}}, Dict{{"op", "get"}}, "FAILED_PRECONDITION"},
        {"another op", Dict{{"invite", true}}, Dict{{"op", "pay"}}, "INVALID_ARGUMENT"},
        {"no op", Dict{{"invite", true}}, Dict{}, "INVALID_ARGUMENT"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        this->put("config/app", c.app);
        const Dict before = this->picture({"u1"});
        fn_refused(fn_call(*me, "invite", c.data), c.status);
        EXPECT_EQ(this->picture({"u1"}), before);
    }
}

// Follows a translation from the first request through the cache, the service behind it and the
// daily quota. The message id m1 exists in the world and in the guild's channel with different
// texts, so an answer taken from the wrong channel shows in its text.
TYPED_TEST(ServerFunctions, TranslationsAreCachedPerChannelAndCountedPerUtcPlus3Day) {
    auto me = this->device("u1");
    // The guild channel is found through this record: gid "g1" makes "guild" mean chat/g_g1.
    this->put("users/u1/server/guild", Dict{{"gid", "g1"}});
    this->put("chat/world/messages/m1", Dict{{"text", "hello there"}});
    this->put("chat/g_g1/messages/m1", Dict{{"text", "guild hello"}});
    const Dict world =
        fn_data(fn_call(*me, "translateChat", Dict{{"messageId", "m1"}, {"targetLang", "de"}}));
    EXPECT_EQ(
        world,
        (Dict{
            {"text", "[de] hello there"}, {"sourceLang", "en"}, {"sameLanguage", false}, {"cached", false}}));
    Dict cached = fn_data(fn_call(*me, "translateChat", Dict{{"messageId", "m1"}, {"targetLang", "de"}}));
    EXPECT_TRUE(json::flag(cached, "cached"));
    EXPECT_EQ(json::text(cached, "text"), "[de] hello there");
    // Two requests have been answered but the service was asked once, which shows that the second
    // came from the cache and was not merely marked so.
    EXPECT_EQ(json::whole(this->store().key("translate_api_calls").value_or(Value()), -1), 1);
    // The world's cached translation does not answer the guild's message of the same id.
    const Dict guild = fn_data(
        fn_call(*me, "translateChat", Dict{{"messageId", "m1"}, {"targetLang", "de"}, {"channel", "guild"}}));
    EXPECT_EQ(json::text(guild, "text"), "[de] guild hello");
    EXPECT_FALSE(json::flag(guild, "cached", true));
    // The cache document is named by message id and language only, so the guild's m1 takes the
    // place of the world's m1. The channel field is what keeps one from being served as the other.
    EXPECT_EQ(json::text(this->store().get("chat_translations/m1_de").value_or(Dict{}), "channel"), "g_g1");

    // The stand-in's languages, a detected language and a service of its own.
    EXPECT_EQ(
        json::text(fn_data(fn_call(*me, "translateChat", Dict{{"messageId", "m1"}, {"targetLang", "en"}})),
                   "sourceLang"),
        "tr");
    this->put("chat/world/messages/m2", Dict{{"text", "merhaba"}});
    // Sets the source language found for m2. With the target the same, the text comes back
    // unchanged and sameLanguage is true.
    this->set_key("translate_detected", Value(Dict{{"m2", "tr"}}));
    EXPECT_EQ(fn_data(fn_call(*me, "translateChat", Dict{{"messageId", "m2"}, {"targetLang", "tr"}})),
              (Dict{{"text", "merhaba"}, {"sourceLang", "tr"}, {"sameLanguage", true}, {"cached", false}}));
    std::vector<std::string> asked;
    // This handler leaves out sourceLang and gives sameLanguage as text. The answer still has both
    // in order: the language is tr, as the key above says for m2, and "no" is read as false.
    this->server->set_translate_handler(
        [&](std::string_view text, std::string_view lang, std::string_view id) -> std::optional<Dict> {
            asked.push_back(std::string(text) + "|" + std::string(lang) + "|" + std::string(id));
            return Dict{{"text", "hallo"}, {"sameLanguage", "no"}};
        });
    EXPECT_EQ(fn_data(fn_call(*me, "translateChat", Dict{{"messageId", "m2"}, {"targetLang", "de"}})),
              (Dict{{"text", "hallo"}, {"sourceLang", "tr"}, {"sameLanguage", false}, {"cached", false}}));
    EXPECT_EQ(asked, (std::vector<std::string>{"merhaba|de|m2"}));
    // The handler refers to the local vector asked, while the server belongs to the fixture and
    // outlives it. Clearing it also gives the quota part below the built-in translations again.
    this->server->set_translate_handler({});

    // The quota: 50 counted a day, the next UTC+3 day from zero again.
    for (int i = 0; i < 50; ++i)
        this->put("chat/world/messages/q" + std::to_string(i), Dict{{"text", "line"}});
    // Replaces the count left by the calls above with exactly 45 for the current UTC+3 day. The
    // five new translations q0 to q4 bring it to 50, so q5 is the first to be refused.
    this->put("users/u1/server/chat_translate",
              Dict{{"day", social_rules::istanbul_day(int64_t(FN_NOW))}, {"count", 45}});
    for (int i = 0; i < 5; ++i)
        fn_data(fn_call(*me, "translateChat",
                        Dict{{"messageId", "q" + std::to_string(i)}, {"targetLang", "fr"}}));
    const Dict before = this->picture({"u1"});
    fn_refused(fn_call(*me, "translateChat", Dict{{"messageId", "q5"}, {"targetLang", "fr"}}),
               "RESOURCE_EXHAUSTED");
    // A refused request is neither counted nor cached; otherwise q5 could turn up as a cached
    // answer later.
    EXPECT_EQ(this->picture({"u1"}), before);
    // Cached answers cost nothing, even over the quota.
    EXPECT_TRUE(json::flag(
        fn_data(fn_call(*me, "translateChat", Dict{{"messageId", "q0"}, {"targetLang", "fr"}})), "cached"));
    // The last second of the UTC+3 day. UTC has already gone from the 14th to the 15th by now, so
    // a refusal here shows that the quota does not start again at UTC midnight.
    this->set_now(FN_NEXT_DAY - 1);
    fn_refused(fn_call(*me, "translateChat", Dict{{"messageId", "q5"}, {"targetLang", "fr"}}),
               "RESOURCE_EXHAUSTED");
    this->set_now(FN_NEXT_DAY);
    fn_data(fn_call(*me, "translateChat", Dict{{"messageId", "q5"}, {"targetLang", "fr"}}));
    // Only q5 has been counted on the new day, so the counter went back to zero and did not run on
    // from 50.
    EXPECT_EQ(json::whole(this->store().get("users/u1/server/chat_translate").value_or(Dict{}), "count"), 1);
}

// A malformed request is an INVALID_ARGUMENT; a well-formed one with nothing to translate is
// NOT_FOUND, whether the message is absent, a sticker, blank, or in a guild the player is not in.
// Another guild's message is not told apart from one that does not exist.
TYPED_TEST(ServerFunctions, TranslationRefusalsChangeNothing) {
    auto me = this->device("u1");
    this->put("users/u1/server/guild", Dict{{"gid", "g1"}});
    this->put("chat/world/messages/m1", Dict{{"text", "hello"}});
    this->put("chat/world/messages/sticker", Dict{{"text", "x"}, {"kind", "sticker"}});
    this->put("chat/world/messages/blank", Dict{{"text", "  \t"}});
    // u1 is in g1, so its "guild" channel is g_g1 and this id cannot be found through it.
    this->put("chat/g_g2/messages/theirs", Dict{{"text", "other guild"}});
    auto loner = this->device("u2");
    struct Case {
        const char *what;
        // Points to a device owned by the locals above, which live until the end of the test.
        EmulatedDevice *who;
        Dict data;
        std::function<void()> prepare;
        const char *status;
    } cases[] = {
        {"no message id", me.get(), Dict{{"targetLang", "de"}}, {}, "INVALID_ARGUMENT"},
        {"a slash in the id",
         me.get(),
         Dict{{"messageId", "m/1"}, {"targetLang", "de"}},
         {},
         "INVALID_ARGUMENT"},
        {"an id of 65 characters",
         me.get(),
         Dict{{"messageId", std::string(65, 'm')}, {"targetLang", "de"}},
         {},
         "INVALID_ARGUMENT"},
        {"an unknown language",
         me.get(),
         Dict{{"messageId", "m1"}, {"targetLang", "xx"}},
         {},
         "INVALID_ARGUMENT"},
        {"another channel",
         me.get(),
         Dict{{"messageId", "m1"}, {"targetLang", "de"}, {"channel", "system"}},
         {},
         "INVALID_ARGUMENT"},
        {"the guild channel outside a guild",
         loner.get(),
         Dict{{"messageId", "m1"}, {"targetLang", "de"}, {"channel", "guild"}},
         {},
         "NOT_FOUND"},
        {"another guild's message",
         me.get(),
         Dict{{"messageId", "theirs"}, {"targetLang", "de"}, {"channel", "guild"}},
         {},
         "NOT_FOUND"},
        {"a missing message", me.get(), Dict{{"messageId", "gone"}, {"targetLang", "de"}}, {}, "NOT_FOUND"},
        {"a sticker", me.get(), Dict{{"messageId", "sticker"}, {"targetLang", "de"}}, {}, "NOT_FOUND"},
        {"a blank text", me.get(), Dict{{"messageId", "blank"}, {"targetLang", "de"}}, {}, "NOT_FOUND"},
        {"the service down", me.get(), Dict{{"messageId", "m1"}, {"targetLang", "de"}},
         [&] { this->set_key("translate_fail", Value(true)); }, "UNAVAILABLE"},
        {"a quota of none", me.get(), Dict{{"messageId", "m1"}, {"targetLang", "de"}},
         [&] {
             // What a prepare step sets stays set for the cases after it, so the two that use one
             // stand last, and this one first brings the service back. With it still down, the
             // refusal might not be the quota's.
             this->set_key("translate_fail", Value(false));
             this->set_key("translate_daily_limit", Value(0));
         },
         "RESOURCE_EXHAUSTED"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Most cases leave prepare empty, and calling an empty std::function throws.
        if (c.prepare)
            c.prepare();
        // Taken after prepare, whose keys are part of the store; the comparison then covers the
        // refused call alone.
        const Dict before = this->picture({"u1", "u2"});
        fn_refused(fn_call(*c.who, "translateChat", c.data), c.status);
        EXPECT_EQ(this->picture({"u1", "u2"}), before);
    }
}

// With translate_defer set, a translation call waits in the device's translate_pending and its
// callback runs only at flush_translate(), which returns the number of calls answered. The calls
// are made as m2, m1, so the answers show the order of asking and not of the ids.
TYPED_TEST(ServerFunctions, HeldTranslationsAnswerOnFlushInTheirOrder) {
    auto me = this->device("u1");
    this->put("chat/world/messages/m1", Dict{{"text", "one"}});
    this->put("chat/world/messages/m2", Dict{{"text", "two"}});
    this->set_key("translate_defer", Value(true));
    std::vector<std::string> answers;
    for (const char *id : {"m2", "m1"})
        me->mock.op("call",
                    Dict{{"name", "translateChat"}, {"data", Dict{{"messageId", id}, {"targetLang", "de"}}}},
                    [&](const Dict &a) { answers.push_back(json::text(json::rec(a, "data"), "text")); });
    // Other calls still answer at once.
    EXPECT_TRUE(json::flag(fn_call(*me, "session", Dict{{"mode", "time"}}), "ok"));
    // The session above was answered while both translations still waited, so holding them does
    // not block the device.
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(me->mock.translate_pending.size(), 2u);
    EXPECT_EQ(me->mock.flush_translate(), 2);
    EXPECT_EQ(answers, (std::vector<std::string>{"[de] two", "[de] one"}));
    EXPECT_EQ(me->mock.flush_translate(), 0);

    // A held call is answered as if made when flushed: the gate of that moment applies.
    Dict late;
    me->mock.op("call",
                Dict{{"name", "translateChat"}, {"data", Dict{{"messageId", "m1"}, {"targetLang", "fr"}}}},
                [&](const Dict &a) { late = a; });
    // The call was made online and is flushed offline. It is still answered, and counted by the
    // flush, but as a failure, and no French translation reaches the cache.
    me->mock.set_online(false);
    EXPECT_EQ(me->mock.flush_translate(), 1);
    EXPECT_EQ(json::text(late, "error_code"), "call_failed");
    EXPECT_FALSE(this->store().get("chat_translations/m1_fr"));
}

// Only the text "DELETE" confirms. Lower case, a trailing blank, no confirmation, and a dictionary
// with DELETE as its key are each refused, and the profile and mail stay.
TYPED_TEST(ServerFunctions, DeletionNeedsTheExactWordAndRefusedChangesNothing) {
    auto me = this->device("u1");
    this->put("users/u1", Dict{{"profile", Dict{{"name", "Hero"}}}});
    this->put("users/u1/mail/m1", Dict{{"title", "x"}});
    for (const Dict &data : {Dict{{"confirm", "delete"}}, Dict{{"confirm", "DELETE "}}, Dict{},
                             Dict{{"confirm", Dict{{"DELETE", true}}}}}) {
        SCOPED_TRACE(json::print(Value(data)).text);
        const Dict before = this->picture({"u1"});
        fn_refused(fn_call(*me, "deleteMyAccount", data), "FAILED_PRECONDITION");
        EXPECT_EQ(this->picture({"u1"}), before);
    }
}

// Spreads traces of u1 over the store, deletes the account, then checks three things: no document
// of it or about it is left, no account can read one, and the other accounts' data is as before
// except for the guild that changed its leader.
TYPED_TEST(ServerFunctions, DeletionLeavesNothingOfTheAccountForAnyoneToRead) {
    this->put("config/app", Dict{{"invite", true}});
    const std::string week = social_rules::istanbul_week(int64_t(FN_NOW));
    auto owner = this->device("owner");
    const std::string owner_code =
        json::text(fn_data(fn_call(*owner, "invite", Dict{{"op", "get"}})), "code");
    auto me = this->device("u1");
    auto other = this->device("u2");
    // The second player gets the same kinds of records as u1, so a deletion that cleared a whole
    // collection would show up in the comparison at the end.
    EXPECT_TRUE(json::flag(me->op("name_claim", Dict{{"display", "Hero"}, {"lower", "hero"}}), "ok"));
    EXPECT_TRUE(json::flag(other->op("name_claim", Dict{{"display", "Other"}, {"lower", "other"}}), "ok"));
    me->mock.write_save(Dict{{"checksum", "c1"}, {"summary", Dict{{"stage", 5}, {"level", 3}}}}, "");
    other->mock.write_save(Dict{{"checksum", "c2"}, {"summary", Dict{{"stage", 2}, {"level", 1}}}}, "");
    // Writing the save is what made the leaderboard entry and the public card. Asserting them here
    // gives their absence after the deletion a meaning.
    ASSERT_TRUE(this->store().get("leaderboard/stage/entries/u1"));
    ASSERT_TRUE(this->store().get("users/u1/public/card"));
    fn_data(fn_call(*me, "session", Dict{{"gift", true}, {"save_id", "s1"}}));
    const std::string my_code = json::text(fn_data(fn_call(*me, "invite", Dict{{"op", "get"}})), "code");
    // The redeem ties FN_DEVICE to u1, one more document that the deletion has to find although
    // its path does not hold the uid.
    EXPECT_EQ(
        json::text(fn_data(fn_call(
                       *me, "invite",
                       Dict{{"op", "redeem"}, {"code", owner_code}, {"device", std::string(FN_DEVICE)}})),
                   "result"),
        "ok");
    this->put("chat_limits/u1", Dict{{"last_ms", 1}});
    this->put("chat_limits/u2", Dict{{"last_ms", 2}});
    this->put("users/u1/server/arena", Dict{{"week", "2023-W40"}, {"points", 10}});
    this->put("arena/" + week + "/players/u1", Dict{{"name", "Hero"}, {"points", 10}});
    // An entry from an earlier arena week. The deletion must reach it as well, not only the
    // current week's.
    this->put("arena/2023-W40/players/u1", Dict{{"name", "Hero"}});
    this->put("arena/" + week + "/players/u2", Dict{{"name", "Other"}, {"points", 4}});
    this->put("users/u1/devices/phone", Dict{{"platform", "android"}});
    this->put("users/u1/broadcast_claims/spring", Dict{{"at", 1}});
    // A guild of three that u1 leads: it passes to the vice.
    this->put("guilds/g1", Dict{{"name", "Ashen"},
                                {"name_lower", "ashen"},
                                {"leader", "u1"},
                                {"count", 3},
                                {"members", Dict{{"u2", Dict{{"role", "member"}}},
                                                 {"u1", Dict{{"role", "leader"}}},
                                                 {"u3", Dict{{"role", "vice"}}}}}});
    this->put("users/u1/server/guild", Dict{{"gid", "g1"}, {"role", "leader"}});
    this->put("users/u1/public/guild", Dict{{"gid", "g1"}});
    this->put("users/u2/server/guild", Dict{{"gid", "g1"}, {"role", "member"}});
    this->put("users/u3/server/guild", Dict{{"gid", "g1"}, {"role", "vice"}});
    const StoreScope others{{"u2", "u3", "owner"}, {week, "2023-W40"}, {"world"}};
    // Taken after all the setup and just before the deletion. It covers the other accounts and the
    // shared collections, and is compared at the end.
    Dict others_before = store_picture(this->store(), others);

    EXPECT_EQ(fn_data(fn_call(*me, "deleteMyAccount", Dict{{"confirm", "DELETE"}})), (Dict{{"ok", true}}));

    // The one key that is meant to name the account afterwards; for this reason the loop below
    // leaves out paths that begin with "key:".
    EXPECT_TRUE(json::identical(this->store().key("deleted_uid").value_or(Value()), Value("u1")));
    const Dict after = store_picture(this->store(), StoreScope{{"u1"}, {week, "2023-W40"}, {"world"}});
    // Searches each path for u1 and each value for "u1" in its quotes, which finds the uid both as
    // a value and as a key inside a document, such as a guild's member list. The save slot's entry
    // has the uid in its name whatever it holds, so it is checked to be empty instead.
    for (const auto &entry : after) {
        const std::string path = entry.key();
        if (path == "slot:u1" || path.starts_with("key:"))
            continue;
        EXPECT_EQ(path.find("u1"), std::string::npos) << path << " outlived the account";
        EXPECT_EQ(json::print(entry.value()).text.find("\"u1\""), std::string::npos)
            << path << " still names it";
    }
    EXPECT_TRUE(json::rec(after, "slot:u1").empty());
    // These three are filed under a name, a code and a device id, so they are looked up directly.
    for (const std::string &path : std::vector<std::string>{"names/hero", "invite_codes/" + my_code,
                                                            "invite_devices/" + std::string(FN_DEVICE)})
        EXPECT_FALSE(this->store().get(path)) << path;
    // Nothing of it is readable by any account.
    for (const std::string &path : std::vector<std::string>{
             "users/u1", "users/u1/public/card", "users/u1/public/guild", "leaderboard/stage/entries/u1",
             "arena/" + week + "/players/u1", "names/hero"}) {
        SCOPED_TRACE(path);
        // The deleted account's own device is among the readers: it must not get at the old
        // documents either.
        for (EmulatedDevice *reader : {me.get(), other.get()}) {
            const Dict answer = reader->op("get_doc", Dict{{"path", path}});
            EXPECT_FALSE(json::flag(answer, "exists"));
            EXPECT_TRUE(json::rec(answer, "data").empty());
        }
    }
    // The expectation about the slot sits inside the callback and would pass unnoticed if the
    // callback did not run, so slot_read records that it did.
    bool slot_read = false;
    ScopedConnection read = me->mock.read_done.connect([&](const Dict &d) {
        slot_read = true;
        EXPECT_FALSE(json::flag(d, "exists", true));
    });
    me->mock.read_save();
    EXPECT_TRUE(slot_read);

    // The rest of the server is as it was, but for the guild that passed on.
    const Dict guild = this->store().get("guilds/g1").value_or(Dict{});
    EXPECT_EQ(json::text(guild, "leader"), "u3");
    EXPECT_EQ(json::whole(guild, "count"), 2);
    EXPECT_FALSE(json::rec(guild, "members").contains("u1"));
    EXPECT_EQ(json::text(json::rec(json::rec(guild, "members"), "u3"), "role"), "leader");
    EXPECT_EQ(json::text(this->store().get("users/u3/server/guild").value_or(Dict{}), "role"), "leader");
    Dict others_after = store_picture(this->store(), others);
    // Takes out of both pictures what the deletion was meant to change or remove. Whatever is left
    // must be equal, so a document of another account that was lost or altered by the deletion
    // fails the last comparison.
    for (Dict *p : {&others_before, &others_after}) {
        json::erase_stable(*p, "guilds/g1");
        json::erase_stable(*p, "users/u3/server/guild");
        json::erase_stable(*p, "key:deleted_uid");
        // Entries of the deleted account that the shared collections held are gone, checked above.
        for (const char *gone :
             {"names/hero", "accounts/u1", "chat_limits/u1", "leaderboard/stage/entries/u1",
              "invite_devices/0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"})
            json::erase_stable(*p, gone);
        json::erase_stable(*p, "invite_codes/" + my_code);
        json::erase_stable(*p, "arena/" + week + "/players/u1");
        json::erase_stable(*p, "arena/2023-W40/players/u1");
        json::erase_stable(*p, "users/u1");
    }
    EXPECT_EQ(others_after, others_before);
}

// What becomes of the guild depends on who leaves: with no one to take over it is closed, while a
// plain member's going only shortens the list.
TYPED_TEST(ServerFunctions, ALeaderAloneClosesTheGuildOnDeletionAndItsNameIsHeld) {
    auto me = this->device("u1");
    this->put("guilds/g1", Dict{{"name", "Ashen"},
                                {"name_lower", "ashen"},
                                {"leader", "u1"},
                                {"count", 1},
                                {"members", Dict{{"u1", Dict{{"role", "leader"}}}}}});
    this->put("guild_names/ashen", Dict{{"gid", "g1"}, {"name", "Ashen"}});
    this->put("users/u1/server/guild", Dict{{"gid", "g1"}, {"role", "leader"}});
    fn_data(fn_call(*me, "deleteMyAccount", Dict{{"confirm", "DELETE"}}));
    EXPECT_FALSE(this->store().get("guilds/g1"));
    const Dict held = this->store().get("guild_names/ashen").value_or(Dict{});
    // The fallback "?" tells a gid that is there and empty from a document without one. The name
    // stays reserved without a guild for 7 * 86400 = 604'800 s.
    EXPECT_EQ(json::text(held, "gid", "?"), "");
    EXPECT_EQ(json::num(held, "until"), FN_NOW + 7 * 86400);

    // A plain member's guild only loses the member.
    auto second = this->device("u2");
    this->put("guilds/g2",
              Dict{{"name", "Ember"},
                   {"leader", "u9"},
                   {"count", 2},
                   {"members", Dict{{"u9", Dict{{"role", "leader"}}}, {"u2", Dict{{"role", "member"}}}}}});
    this->put("users/u2/server/guild", Dict{{"gid", "g2"}, {"role", "member"}});
    fn_data(fn_call(*second, "deleteMyAccount", Dict{{"confirm", "DELETE"}}));
    const Dict guild = this->store().get("guilds/g2").value_or(Dict{});
    EXPECT_EQ(json::text(guild, "leader"), "u9");
    EXPECT_EQ(json::whole(guild, "count"), 1);
    // The member list and the count must drop together, from two to one, while u9 stays the
    // leader.
    EXPECT_EQ(json::rec(guild, "members").size(), 1u);
}

namespace {

// A memory store that cannot remove one path, as a database might refuse one statement.
class StubbornStore : public MemoryStore {
public:
    std::string stuck;
    bool erase(std::string_view path) override {
        if (path == stuck) {
            // Records the reason in the store before returning false, so the caller has both the
            // failed result and a message.
            fail("cannot remove " + stuck);
            return false;
        }
        return MemoryStore::erase(path);
    }
};

} // namespace

// Takes one path after another from among those the deletion must remove, so the failure comes at
// different documents. Whichever it is, the call must answer INTERNAL and take back the removals
// it had already made.
TEST(ServerDeletion, WhatCannotBeRemovedFailsTheWholeDeletion) {
    for (const char *stuck : {"users/u1", "users/u1/mail/m1", "chat_limits/u1", "names/hero", "guilds/g1"}) {
        SCOPED_TRACE(stuck);
        // Kept by the test as well as by the server, so the documents can be written and looked at
        // directly.
        auto store = std::make_shared<StubbornStore>();
        store->stuck = stuck;
        ManualClock clock;
        auto server = std::make_shared<EmulatedServer>(store);
        ASSERT_TRUE(store->set_key("clock", Value(FN_NOW)));
        EmulatedDevice me(server, clock);
        me.sign_in_as("u1");
        ASSERT_TRUE(json::flag(me.op("name_claim", Dict{{"display", "Hero"}, {"lower", "hero"}}), "ok"));
        ASSERT_TRUE(store->put("users/u1/mail/m1", Dict{{"title", "x"}}));
        ASSERT_TRUE(store->put("chat_limits/u1", Dict{{"last_sent", 1}}));
        // With u1 as the only member, the deletion closes the guild and so has to erase guilds/g1;
        // with others left the document would only be rewritten and that case would not fail.
        ASSERT_TRUE(store->put(
            "guilds/g1",
            Dict{{"leader", "u1"}, {"count", 1}, {"members", Dict{{"u1", Dict{{"role", "leader"}}}}}}));
        ASSERT_TRUE(store->put("users/u1/server/guild", Dict{{"gid", "g1"}}));
        const StoreScope scope{{"u1"}, {}, {"world"}};
        // The picture includes the store's keys as well as the documents, so a deleted_uid key
        // left behind by a failed deletion would show as a difference too.
        const Dict before = store_picture(*store, scope);
        fn_refused(fn_call(me, "deleteMyAccount", Dict{{"confirm", "DELETE"}}), "INTERNAL");
        EXPECT_EQ(store_picture(*store, scope), before) << "never a half-deleted account";
    }
}
