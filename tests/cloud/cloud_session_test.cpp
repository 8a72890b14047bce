// The server session under the online gate, on the plugin transport with answers one frame late as
// on a phone: the gate's timers, lost and found connections, the update verdict, the clock skew, the
// world reset and the diamond cap.

#include "base/log.h"
#include "cloud/app_version.h"
#include "cloud/cloud_sync.h"
#include "cloud/cloud_sync_fixture.h"

#include <gtest/gtest.h>

namespace {

using cloud_sync_test::Phone;
using cloud_sync_test::session_data;

// Stands in for `Phone::session`. The fixture sends an `op_result` only when the session function
// returns a value, so a nullopt leaves the request open until the transport gives up on it.
std::optional<Dict> never(const Dict &) {
    return std::nullopt;
}

TEST(CloudSession, AReturningPlayerPassesTheGateOnceTheFullSessionAnswers) {
    Phone p;
    p.start_signed_in();
    EXPECT_TRUE(p.node->online_required());
    EXPECT_TRUE(p.node->gate_required());
    EXPECT_EQ(p.node->gate_mode(), "connecting");
    // Ten frames of 0.1 s. The sign-in answer and then the session answer each wait for the `poll`
    // of a later frame, so the gate cannot open inside `start_signed_in` itself.
    p.run(1.0);
    EXPECT_FALSE(p.node->gate_required());
    EXPECT_EQ(p.node->gate_mode(), "");
    EXPECT_TRUE(p.node->online());
    EXPECT_EQ(p.gate_passed, 1);
    EXPECT_EQ(p.node->status(), "ready");
    // The loop keeps the last `callFunction` recorded. Its arguments are the function name, the
    // data as JSON text and, at the end, the request id, so the data is parsed from `args[1]`.
    const ScriptedPlugin::Call *session = nullptr;
    for (const ScriptedPlugin::Call &c : p.plugin->calls())
        if (c.method == "callFunction")
            session = &c;
    ASSERT_TRUE(session);
    Dict data = json::parse(std::string(session->args[1].get_string())).value.as_object();
    EXPECT_EQ(json::text(data, "mode"), "full");
    EXPECT_EQ(json::whole(data, "app_code"), app_version::CODE);
}

// The checks sit on both sides of the limit: 10.0 + 1.9 = 11.9 s is still connecting, 11.9 + 1.2 =
// 13.1 s is past twelve. A retry at 10 s starts the wait again, so at 13.1 s only about 3 s of it
// are used.
TEST(CloudSession, ConnectingTurnsOfflineAfterTwelveSecondsUnlessRetried) {
    for (bool retried : {false, true}) {
        SCOPED_TRACE(retried ? "RETRY at 10 s" : "no RETRY");
        Phone p;
        p.start(); // the silent sign-in is never answered
        p.run(10.0);
        if (retried)
            p.node->retry_connection();
        p.run(1.9);
        EXPECT_EQ(p.node->gate_mode(), "connecting");
        p.run(1.2);
        EXPECT_EQ(p.node->gate_mode(), retried ? "connecting" : "offline");
        EXPECT_EQ(p.gate_passed, 0);
    }
}

// Sign-ins are counted at 0.5 s (one), 7.7 s (still one), 8.4 s (two) and 16.4 s (three), which
// pins the eight-second period from both sides. The answers carry a network failure, so the gate
// goes offline without its own twelve-second wait.
TEST(CloudSession, WithTheNetworkDownAReconnectIsTriedEveryEightSeconds) {
    Phone p;
    p.network = false;
    // One failure more than the three sign-ins expected below. The spare is cleared before the
    // network returns, or the next sign-in would take it instead of the accepted answer.
    for (int i = 0; i < 4; ++i)
        p.auth_answers.push_back(Dict{{"ok", false}, {"error_code", "offline"}, {"network", true}});
    // Saved by hand because `start_signed_in` would also queue an accepted sign-in. It has to be
    // on disk before `start`, which sets the node up over this folder.
    cloud_meta::Meta meta;
    meta.signed_in_before = true;
    cloud_meta::save(*p.files, cloud_meta::FILE_NAME, meta);
    p.start();
    p.run(0.5);
    EXPECT_EQ(p.node->gate_mode(), "offline") << "at once, not after the gate's wait";
    EXPECT_EQ(p.calls("signIn"), 1);
    p.run(7.2);
    EXPECT_EQ(p.calls("signIn"), 1);
    p.run(0.7);
    EXPECT_EQ(p.calls("signIn"), 2);
    p.run(8.0);
    EXPECT_EQ(p.calls("signIn"), 3);
    // The network comes back: a player who signed in before is signed in silently.
    p.auth_answers.clear();
    p.auth_answers.push_back(Phone::signed_in("uid-1"));
    p.net_event(true);
    p.run(1.0);
    EXPECT_TRUE(p.node->online());
    EXPECT_EQ(p.gate_passed, 1);
}

// The network is down for 2 s, inside the 3 s grace, and the state is read at 4 s, beyond it. If
// the returning network did not cancel the grace, the first case would be offline by then.
TEST(CloudSession, ALostNetworkCountsOnlyAfterItsGrace) {
    for (bool back_in_time : {true, false}) {
        SCOPED_TRACE(back_in_time ? "back within 3 s" : "gone for good");
        Phone p;
        p.start_signed_in();
        p.run(0.5);
        ASSERT_TRUE(p.node->online());
        p.net_event(false);
        p.run(2.0);
        if (back_in_time)
            p.net_event(true);
        p.run(2.0);
        EXPECT_EQ(p.node->online(), back_in_time);
        EXPECT_EQ(p.paused, !back_in_time) << "the game waits behind the gate";
        EXPECT_EQ(p.node->gate_mode(), back_in_time ? "" : "reconnecting");
        // The whole history is compared, not just the last state: a short drop that flickered
        // offline and back would leave extra entries here even though `online()` ends up true.
        const std::vector<bool> flips =
            back_in_time ? std::vector<bool>{true} : std::vector<bool>{true, false};
        EXPECT_EQ(p.online_flips, flips);
        if (!back_in_time) {
            // Counted after the loss has taken effect, so sessions asked for earlier stay out of
            // the sum and the next 8 s must bring exactly one more.
            const int sessions = p.session_calls();
            p.run(8.0);
            EXPECT_EQ(p.session_calls(), sessions + 1) << "a time session every 8 s";
        }
    }
}

TEST(CloudSession, ComingBackFromTheBackgroundAsksForATimeSessionAfterTwoMinutes) {
    for (double away_s : {119.0, 120.0}) {
        SCOPED_TRACE(away_s);
        Phone p;
        p.start_signed_in();
        p.run(0.5);
        const int sessions = p.session_calls();
        p.node->app_paused();
        // The clock moves without a frame, so no node timer runs while the app is away. The
        // session call is counted right after `app_resumed`, before any frame, so it can come only
        // from the resume; 119 s gives none and exactly 120 s gives one.
        p.clock.advance_seconds(away_s);
        p.node->app_resumed();
        EXPECT_EQ(p.session_calls(), sessions + (away_s >= 120.0 ? 1 : 0));
    }
}

TEST(CloudSession, TheHeartbeatAndTheTamperCheckRunWhileOnline) {
    Phone p;
    p.start_signed_in();
    p.run(0.5);
    const int sessions = p.session_calls();
    // The wall clock is put one hour ahead (3,600,000 ms) between two frames, a jump that the time
    // passed to `tick` does not account for.
    p.clock.set_unix_ms(p.clock.unix_ms() + 3'600'000.0);
    p.run(CloudSync::TAMPER_CHECK);
    EXPECT_EQ(p.events("clock_tamper").size(), 1u);
    // The stretch already run is taken off, so the time since `sessions` was counted adds up to
    // `HEARTBEAT` + 0.5 s: enough for one heartbeat. The 0.5 s step just keeps the number of
    // frames down.
    p.run(CloudSync::HEARTBEAT - CloudSync::TAMPER_CHECK + 0.5, 0.5);
    EXPECT_EQ(p.session_calls(), sessions + 1);
}

TEST(CloudSession, ASessionThatIsNeverAnsweredFreesTheNextOneAtTheTransportsTimeOut) {
    Phone p;
    p.session = never;
    p.start_signed_in();
    p.run(12.5);
    EXPECT_EQ(p.node->gate_mode(), "offline");
    p.node->retry_connection();
    EXPECT_EQ(p.session_calls(), 1) << "one session at a time";
    // 12.5 s have passed already, so this ends at the transport's time-out plus 0.5 s. The half
    // second covers the frames between the start and the session call.
    p.run(cloud_backend::OP_TIMEOUT_MS / 1000.0 - 12.0);
    EXPECT_EQ(p.node->gate_mode(), "offline");
    // From here the server answers. The function is read at the time of the call, so it must be
    // replaced before the retry that sends the second session.
    p.session = [&p](const Dict &) {
        return std::optional<Dict>(Dict{{"ok", true}, {"data", session_data(p.clock.unix_ms())}});
    };
    p.node->retry_connection();
    EXPECT_EQ(p.session_calls(), 2) << "the flag is not stuck";
    p.run(0.5);
    EXPECT_EQ(p.gate_passed, 1);

    // After the gate: the lost session pauses the game and reconnects every 8 s.
    p.session = never;
    // The third session is the heartbeat. It goes out online and gets no answer, and the
    // connection counts as lost once the transport times it out in the next run.
    p.run(CloudSync::HEARTBEAT + 0.5, 0.5);
    ASSERT_EQ(p.session_calls(), 3);
    p.run(cloud_backend::OP_TIMEOUT_MS / 1000.0 + 0.5);
    EXPECT_EQ(p.node->gate_mode(), "reconnecting");
    EXPECT_TRUE(p.paused);
    p.run(8.0);
    EXPECT_EQ(p.session_calls(), 4);
}

TEST(CloudSession, ASessionReplyForAnAccountThatLeftIsDropped) {
    Phone p;
    p.start_signed_in();
    p.run(0.5);
    ASSERT_TRUE(p.node->online());
    // A heartbeat goes out; the player signs out and another account signs in before it answers.
    p.session = never;
    p.run(CloudSync::HEARTBEAT + 0.5, 0.5);
    ASSERT_EQ(p.session_calls(), 2);
    // Copied now because `last_request` is overwritten by the next function call, which is the
    // second account's own session.
    const Value heartbeat = p.last_request;
    p.node->sign_out();
    p.auth_answers.push_back(Phone::signed_in("uid-2"));
    p.node->sign_in();
    p.run(0.5);
    ASSERT_EQ(p.session_calls(), 3) << "the new account's own session";
    // Built by hand in the shape the fixture gives its replies, with the old request id. Its time
    // is 3,700 s ahead, so accepting it would show as a `clock_skew` event. The new account's
    // session stays unanswered, so an open gate could come only from this reply.
    Dict late{{"ok", true},
              {"request", heartbeat},
              {"op", "call"},
              {"data", session_data(p.clock.unix_ms() + 3'700'000.0)}};
    p.plugin->reply("op_result", json::print(Value(late)).text);
    p.run(0.5);
    EXPECT_EQ(p.node->uid(), "uid-2");
    EXPECT_TRUE(p.events("clock_skew").empty()) << "the first account's answer changed nothing";
    EXPECT_EQ(p.node->gate_mode(), "signin") << "nor did it let the new account past the gate";
}

TEST(CloudSession, MalformedOrFailedRepliesCountAsALostConnection) {
    // The first reply is a refused call. The others arrive with `ok` true and fail on their
    // contents, so the node has to check the data as well as the flag.
    struct Case {
        const char *what;
        Dict reply;
    } cases[] = {
        {"refused", Dict{{"ok", false}, {"error_code", "call_failed"}, {"functions_code", "INTERNAL"}}},
        {"no server time", Dict{{"ok", true}, {"data", Dict{}}}},
        {"server time as text", Dict{{"ok", true}, {"data", Dict{{"server_ms", "1"}}}}},
        {"negative server time", Dict{{"ok", true}, {"data", Dict{{"server_ms", -5}}}}},
        {"a cap beyond any wallet",
         Dict{{"ok", true}, {"data", session_data(1.7e12, Dict{{"wallet_cap", Dict{{"diamond", 1e30}}}})}}},
        {"a world that is no number",
         Dict{{"ok", true}, {"data", session_data(1.7e12, Dict{{"world", "two"}})}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        log_line::TestSink sink;
        Phone p;
        p.session = [&](const Dict &) { return std::optional<Dict>(c.reply); };
        p.start_signed_in();
        p.run(0.5);
        // Half a second is far short of the twelve-second wait, so offline here comes from the
        // rejected reply and not from the gate's timer.
        EXPECT_EQ(p.node->gate_mode(), "offline");
        // The last two cases carry a usable `server_ms` beside a bad field. The clock must stay
        // unsynced there too: a reply is checked as a whole before its time is taken.
        EXPECT_FALSE(p.server_clock.synced());
        EXPECT_TRUE(sink.contains("MORVANE_ONLINE session failed"));
    }
}

TEST(CloudSession, AnUpdateVerdictHoldsTheGate) {
    // A build below `min_code` is held for good, while one that meets `min_code` but is below
    // `latest_code` may go on. With both set to `CODE` + 1 the stricter verdict wins.
    struct Case {
        int64_t min_code, latest_code;
        const char *gate;
        bool passes_on_later;
    } cases[] = {
        {app_version::CODE + 1, app_version::CODE + 1, "update_required", false},
        {app_version::CODE, app_version::CODE + 1, "update_available", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gate);
        Phone p;
        p.session = [&](const Dict &) {
            return std::optional<Dict>(
                Dict{{"ok", true},
                     {"data", session_data(p.clock.unix_ms(),
                                           Dict{{"min_code", c.min_code}, {"latest_code", c.latest_code}})}});
        };
        p.start_signed_in();
        p.run(0.5);
        EXPECT_EQ(p.node->gate_mode(), c.gate);
        EXPECT_EQ(p.gate_passed, 0);
        p.node->retry_connection();
        EXPECT_EQ(p.node->gate_mode(), c.gate) << "a retry shows the update again";
        // Called in both cases on purpose: for a required update it must do nothing, so
        // `gate_passed` stays 0.
        p.node->skip_update();
        EXPECT_EQ(p.gate_passed, c.passes_on_later ? 1 : 0);
    }
}

TEST(CloudSession, AClockSkewBeyondTenMinutesIsReportedInWholeMinutes) {
    log_line::TestSink sink;
    Phone p;
    p.session = [&p](const Dict &) {
        return std::optional<Dict>(
            Dict{{"ok", true}, {"data", session_data(p.clock.unix_ms() + 3'700'000.0)}});
    };
    p.start_signed_in();
    for (int i = 0; i < 6; ++i)
        p.frame(0.0); // the skew is measured to the second
    std::vector<Dict> skew = p.events("clock_skew");
    ASSERT_EQ(skew.size(), 1u);
    // The skew is device time minus server time: -3,700 s / 60 = -61.67, cut towards zero to -61.
    EXPECT_EQ(json::text(skew[0], "minutes"), "-61") << "numbers travel as their text";
    bool logged = false;
    // The length is tested before `substr`, because `size() - 10` on a shorter line would wrap
    // round and `substr` would throw. "skew=-3700" is ten characters, so the line must end in
    // exactly that value.
    for (const std::string &line : sink.lines())
        logged = logged || (line.rfind("MORVANE_ONLINE session ok", 0) == 0 && line.size() >= 10 &&
                            line.substr(line.size() - 10) == "skew=-3700");
    EXPECT_TRUE(logged);
}

// A server on world 2 over a device that entered world 1.
struct WorldTwo {
    Phone p;
    // The session function keeps `this`, so the object must stay where it was built; the tests
    // hold it as a local. The world record is written with or without `progress`, so it is the
    // save files that tell the two kinds of device apart.
    explicit WorldTwo(bool progress) {
        p.session = [this](const Dict &) {
            return std::optional<Dict>(
                Dict{{"ok", true}, {"data", session_data(p.clock.unix_ms(), Dict{{"world", 2}})}});
        };
        EXPECT_TRUE(p.files->write_text(CloudSync::WORLD_FILE, R"({"world":1})"));
        if (progress) {
            // The save, its backup, one account's copy and a quarantine from an earlier reset.
            // Each file holds its own name as text, so a test can tell where a moved file came
            // from.
            for (const char *name :
                 {"dravik_sarnok_save.json", "dravik_sarnok_save.json.bak",
                  "dravik_sarnok_save.json.acct_0123456789abcdef", "world1.bak.dravik_sarnok_save.json"})
                EXPECT_TRUE(p.files->write_text(name, name));
        }
        EXPECT_TRUE(p.files->write_text("language.cfg", "en"));
    }
    // The files of the data folder but the node's own record.
    std::vector<std::string> names() {
        // The node's record is left out because `start_signed_in` and the node write it, which
        // would spoil a comparison of the folder before and after a run.
        std::vector<std::string> out;
        const std::vector<std::string> all = p.files->list("").value_or(std::vector<std::string>{});
        for (const std::string &name : all)
            if (name != cloud_meta::FILE_NAME)
                out.push_back(name);
        return out;
    }
    int64_t world() {
        // Reads the file and not the node, so it shows what a restart would find. The file must
        // exist, which the constructor sees to.
        return json::whole(json::parse(*p.files->read_text(CloudSync::WORLD_FILE)).value.as_object(),
                           "world");
    }
};

bool begins_with(const std::string &s, std::string_view prefix) {
    return s.rfind(prefix, 0) == 0;
}

TEST(CloudWorld, ANewWorldPutsTheOldProgressAsideAndAsksForASignIn) {
    WorldTwo w(true);
    w.p.start_signed_in();
    w.p.run(0.5);
    std::vector<std::string> names = w.names();
    // Quarantined files start with "world2.bak.", so this prefix catches just the live save, its
    // backup and the account copies left in place.
    for (const std::string &name : names)
        EXPECT_FALSE(begins_with(name, "dravik_sarnok_save.json")) << name;
    for (const char *kept : {"world2.bak.dravik_sarnok_save.json", "world2.bak.dravik_sarnok_save.json.bak",
                             "world2.bak.dravik_sarnok_save.json.acct_0123456789abcdef", "language.cfg"})
        EXPECT_NE(std::find(names.begin(), names.end(), kept), names.end()) << kept;
    EXPECT_EQ(std::find(names.begin(), names.end(), "world1.bak.dravik_sarnok_save.json"), names.end())
        << "a later reset removes the older quarantine";
    EXPECT_EQ(*w.p.files->read_text("world2.bak.dravik_sarnok_save.json"), "dravik_sarnok_save.json");
    EXPECT_EQ(w.world(), 2);
    EXPECT_EQ(w.p.game.wipes, 1);
    EXPECT_EQ(w.p.node->gate_mode(), "signin");
    EXPECT_EQ(w.p.node->status(), "guest");
    EXPECT_FALSE(w.p.node->signed_in());
    EXPECT_EQ(w.p.gate_passed, 0);
    // `start_signed_in` had saved both `account_used` and `signed_in_before` as true; the reset
    // must turn them back, or the device would still count as a returning player's.
    EXPECT_FALSE(w.p.node->meta().account_used);
    EXPECT_TRUE(w.p.node->meta().recovery_done);
    EXPECT_FALSE(w.p.node->meta().signed_in_before);
    ASSERT_EQ(w.p.events("world_reset").size(), 1u);
    EXPECT_EQ(json::text(w.p.events("world_reset")[0], "world"), "2");
}

TEST(CloudWorld, AResetInPlayStartsTheScreenOverAndOnlyThen) {
    for (bool in_play : {false, true}) {
        SCOPED_TRACE(in_play ? "in play" : "at start-up");
        WorldTwo w(true);
        if (in_play) {
            // The first session finds the old world; the player signs in again after the server moved on.
            w.p.session = [&w](const Dict &) {
                return std::optional<Dict>(Dict{{"ok", true}, {"data", session_data(w.p.clock.unix_ms())}});
            };
        }
        w.p.start_signed_in();
        w.p.run(0.5);
        if (in_play) {
            // Swapped in after the first session, whose reply named no world and so left the
            // device in world 1. Signing out and in again brings the full session that carries
            // world 2.
            w.p.session = [&w](const Dict &) {
                return std::optional<Dict>(
                    Dict{{"ok", true}, {"data", session_data(w.p.clock.unix_ms(), Dict{{"world", 2}})}});
            };
            w.p.node->sign_out();
            w.p.auth_answers.push_back(Phone::signed_in("uid-1"));
            w.p.node->sign_in();
            w.p.run(0.5);
        }
        EXPECT_EQ(w.p.game.wipes, 1);
        // At start-up the player is still behind the gate and no screen needs starting over, so
        // `account_fresh` is expected only for the reset in play. The wipe happens in both.
        EXPECT_EQ(w.p.fresh, in_play ? 1 : 0);
    }
}

TEST(CloudWorld, AFreshDeviceOnlyRecordsTheWorld) {
    WorldTwo w(false);
    w.p.start_signed_in();
    w.p.run(0.5);
    EXPECT_EQ(w.world(), 2);
    EXPECT_EQ(w.p.game.wipes, 0);
    EXPECT_EQ(w.p.gate_passed, 1);
    EXPECT_TRUE(w.p.events("world_reset").empty());
}

TEST(CloudWorld, AWorldThatCannotBeRecordedResetsNothingAndIsTriedAgain) {
    // The world record goes to a temporary file that is then renamed, so a failure at either step
    // must leave the old record readable.
    for (FaultyFileSystem::Op op : {FaultyFileSystem::Op::Write, FaultyFileSystem::Op::Rename}) {
        SCOPED_TRACE(int(op));
        WorldTwo w(true);
        FaultyFileSystem faulty(*w.p.files);
        faulty.fail_on(op, std::string(CloudSync::WORLD_FILE) + ".tmp");
        // Replaced before the start, because `start` hands this pointer to the node.
        w.p.files = &faulty;
        const std::vector<std::string> before = w.names();
        w.p.start_signed_in();
        w.p.run(0.5);
        // Holds the order of a reset: the new world must be on disk before saves are put aside.
        // Otherwise a failed record would leave the progress quarantined while the device still
        // counts as in world 1.
        EXPECT_EQ(w.names(), before) << "no save file is touched";
        EXPECT_EQ(w.world(), 1);
        EXPECT_EQ(w.p.game.wipes, 0);
        EXPECT_EQ(w.p.gate_passed, 1) << "the session goes on in the old world";

        // The next full session, after the player signs in again, tries once more.
        faulty.clear();
        w.p.node->sign_out();
        w.p.auth_answers.push_back(Phone::signed_in("uid-1"));
        w.p.node->sign_in();
        w.p.run(0.5);
        EXPECT_EQ(w.world(), 2);
        EXPECT_EQ(w.p.game.wipes, 1);
        EXPECT_EQ(w.p.node->gate_mode(), "signin");
    }
}

// A full session that brings the diamond cap.
void cap_at(Phone &p, int64_t cap) {
    // `cap` is captured by value since the parameter is gone when the session is asked for; `p`
    // must outlive the function. Call this before the phone starts, so the first session carries
    // the cap.
    p.session = [&p, cap](const Dict &) {
        return std::optional<Dict>(
            Dict{{"ok", true},
                 {"data", session_data(p.clock.unix_ms(), Dict{{"wallet_cap", Dict{{"diamond", cap}}}})}});
    };
}

TEST(CloudDiamondCap, TheCapCutsTheWalletAndReportsTheSpendOnceSaved) {
    log_line::TestSink sink;
    Phone p;
    p.game.diamonds = 7500;
    cap_at(p, 5000);
    p.start_signed_in();
    p.run(0.5);
    EXPECT_EQ(p.game.diamonds, 5000);
    EXPECT_EQ(p.node->wallet_cap_diamond(), 5000);
    EXPECT_EQ(p.game.saves, 1);
    EXPECT_EQ(p.game.changed, 1);
    ASSERT_EQ(p.game.spends.size(), 1u);
    EXPECT_EQ(p.game.spends[0].system, "cheat_revoke");
    EXPECT_EQ(p.game.spends[0].amount, 2500);
    // The fake game notes its save count when a spend arrives, so 1 means the save came first. A
    // report before it would show 0.
    EXPECT_EQ(p.game.spends[0].saves_before, 1) << "reported after the save";
    EXPECT_TRUE(sink.contains("MORVANE_ONLINE wallet cap 7500 -> 5000"));
}

TEST(CloudDiamondCap, ACutWhoseSaveFailedIsReportedWhenTheDeferredSaveLands) {
    Phone p;
    p.game.diamonds = 7500;
    // With this off, `save` counts the attempt and sets `pending` but leaves the generation as it
    // was.
    p.game.save_ok = false;
    cap_at(p, 5000);
    p.start_signed_in();
    p.run(0.5);
    EXPECT_EQ(p.game.diamonds, 5000) << "the cap holds in memory";
    EXPECT_TRUE(p.game.pending) << "the deferred save will try again";
    p.run(1.0);
    EXPECT_TRUE(p.game.spends.empty());
    // The deferred save lands.
    p.game.pending = false;
    ++p.game.generation;
    p.run(0.2);
    ASSERT_EQ(p.game.spends.size(), 1u);
    EXPECT_EQ(p.game.spends[0].amount, 2500);
    p.run(1.0);
    EXPECT_EQ(p.game.spends.size(), 1u) << "once";
}

TEST(CloudDiamondCap, NoCapOrAWalletWithinItChangesNothing) {
    struct Case {
        int64_t cap, diamonds;
    } cases[] = {{-1, 7500}, {5000, 5000}, {5000, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cap);
        Phone p;
        p.game.diamonds = c.diamonds;
        cap_at(p, c.cap);
        p.start_signed_in();
        p.run(0.5);
        EXPECT_EQ(p.game.diamonds, c.diamonds);
        EXPECT_EQ(p.game.saves, 0);
        EXPECT_TRUE(p.game.spends.empty());
    }
}

TEST(CloudDiamondCap, AWaitingLocalSaveTakesTheCapWhenItIsReady) {
    Phone p;
    p.game.diamonds = 9000;
    cap_at(p, 5000);
    // The argument defers the comparison with the cloud. The session still answers and opens the
    // gate, so the cap arrives before there is a wallet to cut and has to be kept.
    p.start_signed_in(true);
    p.run(0.5);
    EXPECT_EQ(p.gate_passed, 1);
    EXPECT_EQ(p.game.diamonds, 9000) << "the local save is not loaded yet";
    EXPECT_EQ(p.node->status(), "checking");
    // The kept cap is applied inside this call, with no frame between, while the cloud read it
    // leads to needs later frames before the status can turn ready.
    p.node->local_ready();
    EXPECT_EQ(p.game.diamonds, 5000);
    EXPECT_EQ(p.node->status(), "checking") << "the cloud read is on its way";
    p.run(0.5);
    EXPECT_EQ(p.node->status(), "ready");
}

} // namespace
