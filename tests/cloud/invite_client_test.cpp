// Friend invites: the switches, the device fingerprint, the answers' mapping and texts, and the calls
// against a scripted transport and against the server emulation with two players.

#include "cloud/invite_client.h"

#include "cloud/cloud_backend.h"
#include "cloud/cloud_sync_fixture.h"
#include "social_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace social_test;

namespace {

// Answers every op with `reply` and keeps what was asked.
class Scripted : public cloud_backend::Backend {
public:
    // Goes back unchanged for each op until a test assigns another, so one backend can serve
    // several cases in turn.
    Dict reply;
    std::vector<Dict> asked;
    bool available() const override { return true; }
    // Answers before it returns, which the helpers below rely on. The op's name is stored under
    // "op_name" because the arguments of a "call" already use "name" for the server function, here
    // "invite".
    void op(std::string_view name, const Dict &args, cloud_backend::OpCallback callback) override {
        Dict seen = args;
        seen["op_name"] = std::string(name);
        asked.push_back(seen);
        callback(reply);
    }
};

// Turns a callback call into a plain return value. The answer must come before start returns,
// since the callback writes to a local variable. With no answer the expectation fails and an empty
// record is returned, so the caller's checks fail too instead of reading an empty optional.
Dict invite_answer(const std::function<void(invite_client::Done)> &start) {
    std::optional<Dict> got;
    start([&](const Dict &r) { got = r; });
    EXPECT_TRUE(got) << "answered inside the call";
    return got.value_or(Dict{});
}

Dict invite_fetch(cloud_backend::Backend *t) {
    return invite_answer([t](invite_client::Done d) { invite_client::fetch(t, std::move(d)); });
}

Dict invite_redeem(cloud_backend::Backend *t, std::string_view code, std::string_view device) {
    return invite_answer(
        [&](invite_client::Done d) { invite_client::redeem(t, code, device, std::move(d)); });
}

} // namespace

// The two answers are independent: an anonymous player is enabled but not linked, and a Google
// player with the feature off is linked but not enabled. Signing out ends both.
TEST(InviteClientSwitches, OnlyASignedInNodeWithTheFeatureIsEnabledAndOnlyARealProviderIsLinked) {
    EXPECT_FALSE(invite_client::enabled(nullptr));
    EXPECT_FALSE(invite_client::linked(nullptr));
    struct Case {
        const char *name;
        std::optional<bool> feature; // nullopt: left out of the session's record
        const char *provider;
        bool sign_out;
        bool enabled;
        bool linked;
    };
    const Case cases[] = {
        {"on, google", true, "google", false, true, true},
        {"off", false, "google", false, false, true},
        {"absent", std::nullopt, "google", false, false, true},
        {"guest", true, "anonymous", false, true, false},
        {"signed out", true, "google", true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cloud_sync_test::Phone p;
        // The unrelated "guild" entry keeps the record present in the "absent" row, so that row
        // tests a features record lacking "invite", which must count as off.
        Dict features{{"guild", false}};
        if (c.feature)
            features["invite"] = *c.feature;
        // Holds its own copy of the features but refers to the phone, whose clock is read when the
        // session is asked for, so the server time matches the phone's at that moment.
        p.session = [&p, features](const Dict &) {
            return std::optional<Dict>(Dict{
                {"ok", true},
                {"data", cloud_sync_test::session_data(p.clock.unix_ms(), Dict{{"features", features}})}});
        };
        // The stored record and the queued auth answer are both in place before start, so the run
        // ends signed in without a call to sign_in.
        cloud_meta::Meta meta;
        meta.signed_in_before = true;
        meta.account_used = true;
        cloud_meta::save(*p.files, cloud_meta::FILE_NAME, meta);
        p.auth_answers.push_back(cloud_sync_test::Phone::signed_in("uid-1", c.provider));
        p.start();
        p.run(1.0);
        // Without this check, a row that expects false could pass merely because the sign-in had
        // failed.
        ASSERT_TRUE(p.node->signed_in());
        // The sign-out comes after the session has run with the feature on, so this row's false
        // answers come from the sign-out and not from a missing feature.
        if (c.sign_out) {
            p.node->sign_out();
            p.run(0.5);
        }
        EXPECT_EQ(invite_client::enabled(p.node.get()), c.enabled);
        EXPECT_EQ(invite_client::linked(p.node.get()), c.linked);
    }
}

TEST(InviteClientFingerprint, IsTheDigestOfTheIdAndTheSaltOrEmptyWithoutAnId) {
    // A fixed digest catches a changed salt or hash, which the comparison of two ids below would
    // let through.
    EXPECT_EQ(invite_client::device_hash("device-42"),
              "2a4992abaffd38b066e5a8a4c564b70680e2422d9cbf181254a41c95af7973fe");
    EXPECT_NE(invite_client::device_hash("device-43"), invite_client::device_hash("device-42"));
    // No id gives no fingerprint, rather than a digest of the salt alone that all devices without
    // an id would share.
    EXPECT_EQ(invite_client::device_hash(""), "");
}

TEST(InviteClientTexts, FailureCodesReasonsAndTheShareText) {
    // A functions_code with a meaning of its own wins: FAILED_PRECONDITION gives "off" although
    // error_code is "x". INTERNAL decides nothing, so error_code "no_server" passes through, and
    // with neither the result is "call_failed".
    const std::pair<Dict, const char *> failures[] = {
        {Dict{{"ok", false}, {"functions_code", "FAILED_PRECONDITION"}, {"error_code", "x"}}, "off"},
        {Dict{{"ok", false}, {"functions_code", "UNAUTHENTICATED"}}, "offline"},
        {Dict{{"ok", false}, {"error_code", "signed_out"}}, "offline"},
        {Dict{{"ok", false}, {"functions_code", "INVALID_ARGUMENT"}}, "invalid"},
        {Dict{{"ok", false}, {"functions_code", "INTERNAL"}, {"error_code", "no_server"}}, "no_server"},
        {Dict{{"ok", false}, {"functions_code", "INTERNAL"}}, "call_failed"},
        {Dict{{"ok", false}}, "call_failed"},
    };
    for (const auto &[reply, code] : failures)
        EXPECT_EQ(invite_client::failure_code(reply), code) << json::print(Value(reply)).text;

    // "invalid", "call_failed" and the empty code share the general retry text, while the other
    // rows each have their own.
    const std::pair<const char *, const char *> reasons[] = {
        {"bad_code", "This code does not exist."},
        {"own_code", "This is your own code."},
        {"already", "You already used a code."},
        {"too_late", "Codes can be used in your first 7 days."},
        {"too_far", "Codes are for new players."},
        {"device_used", "A code was already used on this device."},
        {"untrusted", "This account cannot use codes."},
        {"not_linked", "Link a Google or Apple account first."},
        {"inviter_newer", "Use the code of a player who started before you."},
        {"off", "Invites are closed right now."},
        {"offline", "Connect to the internet first."},
        {"invalid", "Could not connect. Try again."},
        {"call_failed", "Could not connect. Try again."},
        {"", "Could not connect. Try again."},
    };
    for (const auto &[code, text] : reasons)
        EXPECT_EQ(invite_client::reason_text(code), text) << code;

    EXPECT_EQ(invite_client::share_text("K7Q2ZPA", "https://store/app?id=x&utm=1"),
              "Play Morvane Tolvar with me! Enter my code K7Q2ZPA in Settings > Invite in your first 7 "
              "days: https://store/app?id=x&utm=1");
    // A code is filled as text, never read as a template.
    EXPECT_EQ(invite_client::share_text("%s%d", "L"),
              "Play Morvane Tolvar with me! Enter my code %s%d in Settings > Invite in your first 7 days: L");
}

TEST(InviteClientCalls, RepliesThatAreNotRecordsFailAndAMissingResultIsACallFailure) {
    Scripted t;
    t.reply = Dict{{"ok", true}, {"data", Dict{{"code", "ABC1234"}, {"cap", 10}}}};
    // The fields of the reply's "data" come back beside "ok", so the code is read from the top
    // level.
    Dict got = invite_fetch(&t);
    EXPECT_TRUE(json::flag(got, "ok"));
    EXPECT_EQ(json::text(got, "code"), "ABC1234");
    ASSERT_EQ(t.asked.size(), 1u);
    EXPECT_EQ(json::text(t.asked[0], "op_name"), "call");
    EXPECT_EQ(json::text(t.asked[0], "name"), "invite");
    EXPECT_EQ(json::rec(t.asked[0], "data"), (Dict{{"op", "get"}}));

    t.reply = Dict{{"ok", true}, {"data", "not a record"}};
    EXPECT_EQ(invite_fetch(&t), (Dict{{"ok", false}, {"error_code", "call_failed"}}));
    // The data of a failed reply is dropped: the whole record is compared, so a leaked "code"
    // would fail here.
    t.reply = Dict{{"ok", false}, {"functions_code", "UNAUTHENTICATED"}, {"data", Dict{{"code", "X"}}}};
    EXPECT_EQ(invite_fetch(&t), (Dict{{"ok", false}, {"error_code", "offline"}}));
    EXPECT_EQ(invite_fetch(nullptr), (Dict{{"ok", false}, {"error_code", "call_failed"}}));

    // Emptied so that the count below covers the redeem alone.
    t.asked.clear();
    t.reply = Dict{{"ok", true}, {"data", Dict{{"result", "ok"}}}};
    // The code goes out as typed, with its dash and small letters; the client does not tidy it.
    EXPECT_EQ(invite_redeem(&t, "abc-123", "ff00"), (Dict{{"ok", true}, {"result", "ok"}}));
    ASSERT_EQ(t.asked.size(), 1u);
    EXPECT_EQ(json::rec(t.asked[0], "data"),
              (Dict{{"op", "redeem"}, {"code", "abc-123"}, {"device", "ff00"}}));
    // The call itself succeeded, yet "ok" turns false, because only the result "ok" counts as
    // redeemed.
    t.reply = Dict{{"ok", true}, {"data", Dict{{"result", "bad_code"}}}};
    EXPECT_EQ(invite_redeem(&t, "A", "B"), (Dict{{"ok", false}, {"result", "bad_code"}}));
    t.reply = Dict{{"ok", true}, {"data", Dict{}}};
    EXPECT_EQ(invite_redeem(&t, "A", "B"), (Dict{{"ok", false}, {"result", "call_failed"}}));
    t.reply = Dict{{"ok", true}, {"data", List{}}};
    EXPECT_EQ(invite_redeem(&t, "A", "B"), (Dict{{"ok", false}, {"result", "call_failed"}}));
    // Failed calls map to the same codes as for fetch, but redeem puts them under "result" instead
    // of "error_code", so a caller can pass that one field to reason_text whether the server
    // refused or the call failed.
    t.reply = Dict{{"ok", false}, {"functions_code", "FAILED_PRECONDITION"}};
    EXPECT_EQ(invite_redeem(&t, "A", "B"), (Dict{{"ok", false}, {"result", "off"}}));
}

// The order matters: the friend's refusals come before the success, since afterwards the same call
// answers "already".
TEST(InviteClientServer, AFriendsCodeRedeemsOnceAndEveryRefusalReachesThePlayer) {
    World w;
    ASSERT_TRUE(w.server->store().put("config/app", Dict{{"invite", true}}));
    Device owner(w, "uid-owner");
    owner.state = hero("Owner", 50000, "save-o");
    owner.start();
    Device friend_(w, "uid-friend");
    friend_.state = hero("Friend", 50000, "save-f");
    friend_.start();
    Device guest(w, "uid-guest", "anonymous");
    guest.state = hero("Guest", 50000, "save-g");
    guest.start();

    const Dict record = invite_fetch(owner.node->backend());
    ASSERT_TRUE(json::flag(record, "ok"));
    const std::string code = json::text(record, "code");
    ASSERT_EQ(code.size(), 7u);

    cloud_backend::Backend *t = friend_.node->backend();
    const std::string device = invite_client::device_hash("friend-phone");
    EXPECT_EQ(
        json::text(invite_redeem(owner.node->backend(), code, invite_client::device_hash("owner-phone")),
                   "result"),
        "own_code");
    EXPECT_EQ(json::text(invite_redeem(t, "NOPE123", device), "result"), "bad_code");
    // The empty text is what device_hash returns without an id.
    EXPECT_EQ(json::text(invite_redeem(t, code, ""), "result"), "device_used") << "no device id";
    EXPECT_EQ(
        json::text(invite_redeem(guest.node->backend(), code, invite_client::device_hash("g")), "result"),
        "not_linked");
    // Succeeds after two refusals of the same account, so a refused try does not use up the
    // player's one redemption.
    EXPECT_EQ(invite_redeem(t, code, device), (Dict{{"ok", true}, {"result", "ok"}}));
    // Account and device both repeat here, and the answer is about the account: "already", not
    // "device_used".
    EXPECT_EQ(json::text(invite_redeem(t, code, device), "result"), "already");
    EXPECT_TRUE(json::flag(invite_fetch(t), "redeemed"));

    // The switch is turned off while the devices stay signed in. The helper calls the backend
    // directly, without asking enabled(), so the refusal comes from the server. The friend has
    // already redeemed, yet gets "off" rather than "already".
    ASSERT_TRUE(w.server->store().put("config/app", Dict{{"invite", false}}));
    const Dict off = invite_redeem(t, code, device);
    EXPECT_EQ(off, (Dict{{"ok", false}, {"result", "off"}}));
    EXPECT_EQ(invite_client::reason_text(json::text(off, "result")), "Invites are closed right now.");
}
