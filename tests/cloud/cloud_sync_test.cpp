// The cloud sync node: whether the player may still link the account, the account's status through
// sign-in, sign-out and failures, the record it keeps on the device, and how failed sign-ins are
// told apart, retried and reported.

#include "cloud/cloud_sync.h"
#include "cloud/cloud_sync_fixture.h"
#include "cloud/server_emulation.h"

#include <gtest/gtest.h>

namespace {

using cloud_sync_test::Phone;

// Both the status and the provider decide. An anonymous account may link while "ready" or
// "checking", yet the same account is refused in "signing_in" and "cloud_newer". A missing backend
// or missing Google services refuses even with nobody signed in.
TEST(CloudSync, TheAccountCanBeLinkedWhileNobodyOrAGuestIsSignedIn) {
    struct Case {
        const char *what;
        bool backend, gms_ok;
        const char *status, *provider;
        bool linkable;
    } cases[] = {
        {"signed out", true, true, "guest", "", true},
        {"a guest account settled", true, true, "ready", "anonymous", true},
        {"a guest account being checked", true, true, "checking", "anonymous", true},
        {"a guest account signing in to Google", true, true, "signing_in", "anonymous", false},
        {"a guest whose cloud save is newer", true, true, "cloud_newer", "anonymous", false},
        {"a Google account", true, true, "ready", "google", false},
        {"a Google account being checked", true, true, "checking", "google", false},
        {"no Google sign-in services", true, false, "guest", "", false},
        {"no backend", false, true, "guest", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CloudSync cloud(c.backend, c.gms_ok);
        // Provider and status are set by hand, so each row tests the rule alone, without running a
        // sign-in to reach that state.
        cloud.set_provider(c.provider);
        cloud.set_status(c.status);
        EXPECT_EQ(cloud.google_available(), c.backend && c.gms_ok);
        EXPECT_EQ(cloud.can_link(), c.linkable);
    }
}

TEST(CloudSync, StartsUnavailableWithoutABackendAndTellsEveryStatusSetting) {
    EXPECT_EQ(CloudSync().status(), "unavailable");
    EXPECT_FALSE(CloudSync().can_link());
    CloudSync cloud(true);
    EXPECT_EQ(cloud.status(), "guest");
    int told = 0;
    // The connection is held in a named local so that it lasts through both set_status() calls.
    ScopedConnection link = cloud.status_changed.connect([&] { ++told; });
    cloud.set_status("checking");
    cloud.set_status("checking");
    // The first call moves the status from "guest" to "checking" and the second changes nothing,
    // yet both are counted. A listener must therefore cope with hearing a status it already has.
    EXPECT_EQ(told, 2) << "the same status is told again";
}

// Only the error text names the network here; the code is a general one. The retry tests therefore
// also depend on the text being read when a failure is classified.
const Dict NETWORK_DOWN{
    {"ok", false}, {"error_code", "sign_in_failed"}, {"error", "java.io.NetworkException"}};
// "internal" counts neither as a network failure nor as a missing credential, so this reply stands
// for a plain refusal that ends the attempt without a retry.
const Dict REFUSED{{"ok", false}, {"error_code", "internal"}, {"error", "no"}};

// Status and gate are checked as a pair because neither follows from the other: "guest" occurs
// with the gate at "connecting" while an attempt is open, and at "signin" once it has been refused
// or the player has signed out.
TEST(CloudSyncAccount, TheStatusFollowsEachEventOfTheAccount) {
    struct Case {
        const char *what;
        // Runs on a fresh Phone, and the state it leaves behind is what the row describes. How
        // long it runs the phone matters, since stopping earlier or later can catch another
        // status.
        std::function<void(Phone &)> play;
        const char *status;
        const char *gate;
    } cases[] = {
        {"the plugin's cloud services did not start",
         [](Phone &p) {
             p.firebase = false;
             p.start();
         },
         "unavailable", "offline"},
        {"the plugin started; the silent sign-in still runs", [](Phone &p) { p.start(); }, "guest",
         "connecting"},
        {"the player asks for Google",
         [](Phone &p) {
             p.start();
             p.node->sign_in();
         },
         "signing_in", "connecting"},
        {"sign-in refused with nobody signed in",
         [](Phone &p) {
             p.start();
             p.auth_answers.push_back(REFUSED);
             p.node->sign_in();
             p.run(0.5);
         },
         "guest", "signin"},
        {"sign-in answered with no account id",
         [](Phone &p) {
             // Queued before start() so that the silent sign-in receives it. An "ok" without an
             // account id signs nobody in, but unlike a refusal it leaves the gate at "connecting"
             // after half a second.
             p.auth_answers.push_back(Dict{{"ok", true}, {"uid", ""}});
             p.start();
             p.run(0.5);
         },
         "guest", "connecting"},
        {"sign-in went through; the session is asked for",
         [](Phone &p) {
             // An empty optional means the session request gets no answer, which holds the account
             // at "checking". With the fixture's usual session, the sign-out row below reaches
             // "ready" within a second.
             p.session = [](const Dict &) { return std::optional<Dict>(); };
             p.start_signed_in();
             p.run(0.5);
         },
         "checking", "connecting"},
        {"a guest's link to Google failed",
         [](Phone &p) {
             p.start();
             // This answer is used up by play_as_guest(), so the refusal queued later goes to the
             // Google sign-in. Queuing both in the wrong order would test a refused guest instead.
             p.auth_answers.push_back(Phone::signed_in("anon-1", "anonymous"));
             p.node->play_as_guest();
             p.run(1.0);
             // ASSERT_EQ leaves only this lambda, not the test, so the loop still compares status
             // and gate after a failure here.
             ASSERT_EQ(p.node->status(), "ready");
             // The guest account outlives the failed link: the status falls back to "ready", not
             // to "guest" as it does when nobody was signed in.
             p.auth_answers.push_back(REFUSED);
             p.node->sign_in();
             p.run(0.5);
         },
         "ready", ""},
        {"sign-out",
         [](Phone &p) {
             p.start_signed_in();
             p.run(1.0);
             ASSERT_EQ(p.node->status(), "ready");
             // No time is run after sign_out(), so status and gate have to change within the call
             // itself.
             p.node->sign_out();
         },
         "guest", "signin"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Phone p;
        c.play(p);
        EXPECT_EQ(p.node->status(), c.status);
        EXPECT_EQ(p.node->gate_mode(), c.gate);
    }
}

TEST(CloudSyncAccount, TheMetaRecordKeepsOnlyItsOwnKeys) {
    Phone p;
    // The text mixes known keys, one known key with a wrong type ("account_used" as a string) and
    // two keys that are not part of the record. One bad value must not cost the others.
    ASSERT_TRUE(p.files->write_text(cloud_meta::FILE_NAME, R"({"uid":"u-7","cloud_checksum":"abc",
        "signed_in_before":true,"account_used":"yes","recovery_done":true,"last_uid":"u-6",
        "save_owner":"u-7","owner_provider":"google","arena_presets":[1],"arena_bought":{"a":1},
        "arena_owned":{"b":2},"migration_snapshot":true,"extra":5})"));
    cloud_meta::Meta meta = cloud_meta::load(*p.files, cloud_meta::FILE_NAME);
    EXPECT_EQ(meta.uid, "u-7");
    EXPECT_EQ(meta.cloud_checksum, "abc");
    EXPECT_TRUE(meta.signed_in_before);
    EXPECT_FALSE(meta.account_used) << "a value of the wrong type keeps the default";
    EXPECT_EQ(meta.owner_provider, "google");
    EXPECT_EQ(meta.arena_owned.at("b"), 2);
    ASSERT_TRUE(cloud_meta::save(*p.files, cloud_meta::FILE_NAME, meta));
    // The file is parsed directly rather than through load(), which would hide unknown keys that
    // save() had left in it.
    Dict written = json::parse(*p.files->read_text(cloud_meta::FILE_NAME)).value.as_object();
    EXPECT_FALSE(written.contains("migration_snapshot"));
    EXPECT_FALSE(written.contains("extra"));
    EXPECT_EQ(written, cloud_meta::to_json(cloud_meta::from_json(written))) << "round trip";

    // Text that is not a JSON object, whether malformed or a list, loads as a default record
    // instead of failing, so a damaged file acts like a first start.
    for (const char *broken : {"", "[1]", "{nope"}) {
        SCOPED_TRACE(broken);
        ASSERT_TRUE(p.files->write_text(cloud_meta::FILE_NAME, broken));
        EXPECT_EQ(cloud_meta::to_json(cloud_meta::load(*p.files, cloud_meta::FILE_NAME)),
                  cloud_meta::to_json(cloud_meta::Meta{}));
    }
}

TEST(CloudSyncAccount, ArenaCosmeticsBelongToTheSignedInAccountOnly) {
    struct Case {
        const char *what;
        const char *holder;
        bool garb, frame;
    } cases[] = {
        {"the signed-in account's own list", "uid-1", true, false},
        {"another account's list on this phone", "uid-9", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Phone p;
        cloud_meta::Meta meta;
        meta.uid = "uid-1";
        meta.signed_in_before = true;
        meta.account_used = true;
        // The list carries its own "uid", apart from the record's, and that one must match the
        // signed-in account. The repeated item and the number 7 show that odd entries do not spoil
        // the lookup.
        meta.arena_owned = Dict{{"uid", c.holder}, {"items", List{"arena_garb", "arena_garb", 7}}};
        ASSERT_TRUE(cloud_meta::save(*p.files, cloud_meta::FILE_NAME, meta));
        CloudLive live;
        EXPECT_FALSE(live.owns_cosmetic("arena_garb")) << "no node";
        p.auth_answers.push_back(Phone::signed_in("uid-1"));
        p.start();
        // The live handle gets a plain pointer while the Phone keeps owning the node, so it is
        // reset at the end of the round, before the Phone goes.
        live.set(p.node.get());
        p.run(0.5);
        ASSERT_TRUE(p.node->signed_in());
        EXPECT_EQ(live.owns_cosmetic("arena_garb"), c.garb);
        EXPECT_EQ(live.owns_cosmetic("arena_frame"), c.frame);
        p.node->sign_out();
        EXPECT_FALSE(live.owns_cosmetic("arena_garb")) << "signed out";
        live.reset();
    }
}

TEST(CloudSyncAccount, FailedSignInsAreToldApartByTheirReply) {
    struct Case {
        // Three functions judge the same reply and must agree: no row is both a network failure
        // and a missing credential. For "credential_error" the message decides, so "User CANCELLED
        // the selector" reads as no account and "bad token" as a plain failure. Only an explicit
        // "validated" of false picks the other network text; leaving it out does not.
        Dict reply;
        bool network, no_credential;
        const char *text;
    } cases[] = {
        {Dict{{"error", "FirebaseNetworkException"}}, true, false, CloudSync::AUTH_FAIL_TEXT},
        {Dict{{"error_code", "TOO_MANY_REQUESTS"}}, true, false, CloudSync::AUTH_FAIL_TEXT},
        {Dict{{"error_code", "auth/network-request-failed"}}, true, false, CloudSync::AUTH_FAIL_TEXT},
        {Dict{{"network", true}}, true, false, CloudSync::AUTH_FAIL_TEXT},
        {Dict{{"network", true}, {"validated", false}}, true, false, CloudSync::AUTH_FAIL_UNVALIDATED},
        {Dict{{"network", true}, {"validated", true}}, true, false, CloudSync::AUTH_FAIL_TEXT},
        {Dict{{"error_code", "no_credential"}}, false, true, CloudSync::AUTH_NO_ACCOUNT},
        {Dict{{"error_code", "credential_error"}, {"message", "User CANCELLED the selector"}}, false, true,
         CloudSync::AUTH_NO_ACCOUNT},
        {Dict{{"error_code", "credential_error"}, {"message", "bad token"}}, false, false,
         CloudSync::AUTH_FAILED},
        {Dict{{"error_code", "gms_unavailable"}}, false, false, CloudSync::AUTH_NO_GMS},
        {Dict{{"error_code", "internal"}}, false, false, CloudSync::AUTH_FAILED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(json::print(Value(c.reply)).text);
        EXPECT_EQ(CloudSync::network_auth_error(c.reply), c.network);
        EXPECT_EQ(CloudSync::no_credential_error(c.reply), c.no_credential);
        EXPECT_STREQ(CloudSync::auth_fail_text(c.reply), c.text);
    }
}

TEST(CloudSyncAccount, ANetworkFailureUnderTheGateIsRetriedOnceAfterTheBackoffWithoutAToast) {
    Phone p;
    p.start();
    p.auth_answers.push_back(NETWORK_DOWN);
    p.node->sign_in();
    p.run(0.3);
    EXPECT_EQ(p.node->status(), "guest");
    EXPECT_EQ(p.node->gate_mode(), "connecting");
    EXPECT_TRUE(p.events("login_failed").empty()) << "the first failure waits for its retry";
    // Counted after the first attempt and compared by difference, so sign-in calls made by start()
    // do not matter.
    const int asked = p.calls("signIn");
    // The failure came within the first 0.3 s, so at this point at most 2.3 s have passed since
    // it. The 0.5 s run below brings that to at least 2.5 s, and the retry is due.
    p.run(2.0);
    EXPECT_EQ(p.calls("signIn"), asked) << "not before 2.5 s";
    p.auth_answers.push_back(NETWORK_DOWN);
    p.run(0.5);
    EXPECT_EQ(p.calls("signIn"), asked + 1);
    // Long enough for another 2.5 s wait to run out, so a second retry would show up in the count.
    p.run(3.0);
    EXPECT_EQ(p.calls("signIn"), asked + 1) << "one retry only";
    EXPECT_EQ(p.node->auth_error(), CloudSync::AUTH_FAIL_TEXT);
    EXPECT_EQ(p.node->gate_mode(), "signin");
    EXPECT_EQ(p.node->gate_error_text(), CloudSync::AUTH_FAIL_TEXT);
    EXPECT_TRUE(p.toasts.empty()) << "the gate shows the text instead";
    std::vector<Dict> failed = p.events("login_failed");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(json::text(failed[0], "method"), "google");
    // The event carries a coarse reason worked out from the reply, not the reply's own words.
    EXPECT_EQ(json::text(failed[0], "reason"), "network");
    EXPECT_FALSE(failed[0].contains("error")) << "the provider's texts stay on the device";

    // RETRY on the sign-in gate repeats the failed kind.
    p.auth_answers.push_back(Phone::signed_in("uid-1"));
    p.node->retry_connection();
    EXPECT_EQ(p.node->status(), "signing_in");
}

// The player did not ask for this attempt, so its failure only opens the gate. The same refusal
// after sign_in() would count as an interactive failure.
TEST(CloudSyncAccount, ASilentSignInThatFailsOnlineShowsTheSignInGateAndLogsNothing) {
    Phone p;
    p.auth_answers.push_back(REFUSED);
    p.start();
    p.run(0.5);
    EXPECT_EQ(p.node->gate_mode(), "signin");
    EXPECT_EQ(p.node->auth_error(), "");
    EXPECT_TRUE(p.events("login_failed").empty());
    EXPECT_TRUE(p.toasts.empty());
}

TEST(CloudSyncAccount, AnInteractiveFailureWithoutTheGateIsToasted) {
    // The desktop's server: no gate, so the player hears of a failed attempt.
    test_support::AnalyticsScratch scratch;
    ManualClock clock;
    auto mock = std::make_unique<Mock>(nullptr, clock);
    // Set before the mock is moved into the node, which owns it from then on.
    mock->gms = false;
    CloudSync node(std::move(mock));
    std::vector<std::string> toasts;
    CloudSync::Setup s;
    s.host.toast = [&](const std::string &t) { toasts.push_back(t); };
    s.files = scratch.files.get();
    node.setup(std::move(s));
    EXPECT_FALSE(node.online_required());
    node.sign_in();
    // The clock is not advanced after sign_in(): without Google services the attempt fails within
    // the call.
    EXPECT_EQ(node.status(), "guest");
    EXPECT_EQ(node.gate_mode(), "");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], CloudSync::AUTH_NO_GMS);
}

TEST(CloudSyncAccount, TheGameReachesTheAccountThroughItsLiveNodeOnly) {
    CloudLive live;
    EXPECT_EQ(live.account_uid(), "");
    live.note_important("purchase"); // nothing to reach: nothing happens
    {
        test_support::AnalyticsScratch scratch;
        ManualClock clock;
        cloud_meta::Meta meta;
        // The record is saved before setup() reads it, and marks the device as signed in before.
        // The account is then there as soon as setup() returns.
        meta.signed_in_before = true;
        ASSERT_TRUE(cloud_meta::save(*scratch.files, cloud_meta::FILE_NAME, meta));
        CloudSync node(std::make_unique<Mock>(nullptr, clock));
        CloudSync::Setup s;
        // The node enters itself here during setup() and takes itself out when destroyed. The
        // handle is declared outside the block so that it outlives the node and can show the
        // cleared pointer.
        s.game.live = &live;
        s.files = scratch.files.get();
        node.setup(std::move(s));
        EXPECT_EQ(live.node(), &node);
        EXPECT_EQ(live.account_uid(), "mock-uid-1");
    }
    EXPECT_EQ(live.node(), nullptr) << "cleared when the node goes";
    EXPECT_EQ(live.account_uid(), "");
}

TEST(CloudSyncAccount, DeletingTheAccountNeedsTheServersYes) {
    struct Case {
        const char *what;
        // The outer "ok" says that the call went through, the one inside "data" that the server
        // deleted the account. Both are needed. A reply without an error code, like the one with 5
        // as its data, is reported as "call_failed".
        Dict reply;
        bool ok;
        const char *code;
    } cases[] = {
        {"the server deleted", Dict{{"ok", true}, {"data", Dict{{"ok", true}}}}, true, ""},
        {"the call went through but nothing was deleted",
         Dict{{"ok", true}, {"error_code", "refused"}, {"data", Dict{{"ok", false}}}}, false, "refused"},
        {"an answer without the server's yes", Dict{{"ok", true}, {"data", 5}}, false, "call_failed"},
        {"the call failed", Dict{{"ok", false}, {"error_code", "call_failed"}}, false, "call_failed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Phone p;
        p.start_signed_in();
        p.run(0.5);
        p.delete_reply = [&] { return c.reply; };
        // Stays empty until the callback runs, which tells no answer apart from a negative one.
        std::optional<Dict> answer;
        p.node->delete_account([&](const Dict &d) { answer = d; });
        p.run(0.3);
        ASSERT_TRUE(answer);
        EXPECT_EQ(json::flag(*answer, "ok"), c.ok);
        EXPECT_EQ(json::text(*answer, "error_code"), c.code);
        // Sign-out, the wipe of the game and the removal of the record go together: all three
        // happen on the server's yes, and none of them otherwise.
        EXPECT_EQ(p.node->signed_in(), !c.ok);
        EXPECT_EQ(p.game.wipes, c.ok ? 1 : 0) << "a failed deletion changes nothing on the device";
        EXPECT_EQ(p.files->exists(cloud_meta::FILE_NAME), !c.ok);
    }
    Phone signed_out;
    signed_out.start();
    std::optional<Dict> answer;
    // With nobody signed in the callback runs inside the call, so no time has to pass before the
    // answer is read.
    signed_out.node->delete_account([&](const Dict &d) { answer = d; });
    ASSERT_TRUE(answer);
    EXPECT_EQ(json::text(*answer, "error_code"), "signed_out");
}

TEST(CloudSyncClock, TheServerTimeRunsOnThePhonesElapsedTimeWhileTheNodeLives) {
    Phone p;
    // Set before the sign-in so that the server time is tied to this reading. Later readings count
    // as differences from it: 5,600,000 ms is 600 s on.
    p.elapsed_ms = 5'000'000;
    p.start_signed_in();
    p.run(1.0);
    ASSERT_TRUE(p.server_clock.synced());
    const double synced_at = p.server_clock.unix();
    // The app sleeps: the process's own monotonic clock stands still, the phone's time since boot
    // goes on.
    p.elapsed_ms += 600'000;
    EXPECT_NEAR(p.server_clock.unix(), synced_at + 600.0, 1e-6);
    p.elapsed_ms = -1;
    EXPECT_NEAR(p.server_clock.unix(), synced_at + 600.0, 1e-6) << "a failed reading never goes back";
    // The same reading as before the failed one, so the server time is still 600 s past the sync
    // when the node goes. The 30 s on the process's clock then make 630.
    p.elapsed_ms = 5'600'000;
    p.node.reset();
    p.clock.advance_seconds(30.0);
    EXPECT_NEAR(p.server_clock.unix(), synced_at + 630.0, 1e-6)
        << "without the node it carries on from where it was, on the process's clock";

    // This phone is given no elapsed time, so the server time has to follow the process's clock
    // from the start.
    Phone no_elapsed;
    no_elapsed.start_signed_in();
    no_elapsed.run(1.0);
    const double at = no_elapsed.server_clock.unix();
    no_elapsed.clock.advance_seconds(10.0);
    EXPECT_NEAR(no_elapsed.server_clock.unix(), at + 10.0, 1e-6);
}

} // namespace
