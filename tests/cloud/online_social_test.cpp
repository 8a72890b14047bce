// The online social node against the server emulation: its session, the profile read, the names and
// the sign-in bonus.

#include "cloud/server_functions.h"
#include "cloud/server_mail.h"
#include "social_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace social_test;

namespace {

// Plays whole devices against the emulated server of one World and judges them by the social
// node's answers, the save in `a.state`, the mailbox and the relay's record of operations. Devices
// built on the same World share that server, which lets a second phone or another account run into
// names and bonuses already claimed. A test sets the hero, the faults and the server's records it
// needs before start(), because the session, the profile read and the first bonus request all
// happen there. Time then moves only through run().
Dict social_choose(Device &d, std::string_view name, bool first_online = false) {
    // The optional tells an answer that never came from an empty one. In the first case the caller
    // gets an empty Dict, whose "ok" reads as false.
    std::optional<Dict> got;
    d.social().choose_name(name, first_online, [&](const Dict &r) { got = r; });
    EXPECT_TRUE(got) << "answered inside the call";
    return got.value_or(Dict{});
}

int social_calls(const Device &d, std::string_view what) {
    int n = 0;
    // Operations are compared as whole strings and counted since the relay began recording, so a
    // later count of 1 means that nothing was added.
    for (const std::string &op : d.relay->ops)
        n += op == what;
    return n;
}

} // namespace

TEST(OnlineSocialSession, StartsOnReadyAndAnotherAccountResetsTheRecord) {
    World w;
    Device a(w);
    a.state = hero();
    a.start();
    ASSERT_EQ(a.node->status(), "ready");
    EXPECT_EQ(a.social().session_uid(), "mock-uid-1");
    EXPECT_TRUE(a.social().profile_loaded());
    EXPECT_TRUE(a.social().picker_due()) << "no online name yet";
    ASSERT_TRUE(json::flag(social_choose(a, "Ashwalker"), "ok"));
    EXPECT_EQ(a.social().meta().online_name, "Ashwalker");
    // Copied now, to show after the restart that the stored record came back unchanged.
    const Dict published = a.social().meta().published;
    EXPECT_FALSE(published.empty());

    // The same account again keeps its record; its name comes back from the profile.
    a.restart();
    EXPECT_EQ(a.social().meta().uid, "mock-uid-1");
    EXPECT_EQ(a.social().meta().published, published);
    EXPECT_EQ(a.social().online_name(), "Ashwalker");
    EXPECT_FALSE(a.social().picker_due());

    // Another account: the session ends with the sign-out and the new one starts afresh.
    a.node->sign_out();
    EXPECT_EQ(a.social().session_uid(), "");
    EXPECT_EQ(a.social().online_name(), "");
    // The account is swapped while signed out, so the next sign-in gets the new uid; the second of
    // frames after it lets the sign-in finish.
    a.mock->account = "uid-2";
    a.node->sign_in();
    a.run(1.0);
    ASSERT_EQ(a.node->uid(), "uid-2");
    EXPECT_EQ(a.node->status(), "ready");
    {
        EXPECT_EQ(a.social().session_uid(), "uid-2");
        EXPECT_EQ(a.social().meta().uid, "uid-2");
        EXPECT_EQ(a.social().meta().online_name, "");
        EXPECT_TRUE(a.social().meta().published.empty());
    }
}

TEST(OnlineSocialSession, AFailedProfileReadIsTriedAgainEveryThirtySeconds) {
    World w;
    Device a(w);
    a.state = hero();
    // The first two reads fail. One falls in start(), the second between 29.5 and 30.5 s and the
    // third, which succeeds, by 60.5 s; the half seconds keep the checks clear of the exact moment
    // of a retry.
    a.profile_failures = 2;
    a.start();
    ASSERT_EQ(a.node->status(), "ready");
    EXPECT_FALSE(a.social().profile_loaded());
    EXPECT_EQ(a.relay->profile_reads, 1);
    a.run(29.5);
    EXPECT_EQ(a.relay->profile_reads, 1);
    a.run(1.0);
    EXPECT_EQ(a.relay->profile_reads, 2);
    EXPECT_FALSE(a.social().profile_loaded());
    a.run(30.0);
    EXPECT_EQ(a.relay->profile_reads, 3);
    EXPECT_TRUE(a.social().profile_loaded());
    a.run(60.0);
    EXPECT_EQ(a.relay->profile_reads, 3) << "no more reads once loaded";
}

TEST(OnlineSocialNames, TheFirstOnlineNameIsAdoptedAndAnotherAccountsNameIsTaken) {
    World w;
    Device a(w);
    a.state = hero("Ashwalker");
    a.start();
    // The spaces around the name are trimmed before it is compared, so this counts as the hero's
    // present name: no change is counted and no diamonds are taken.
    ASSERT_TRUE(json::flag(social_choose(a, "  Ashwalker "), "ok"));
    const Dict &profile = json::rec(a.state, "player_profile");
    EXPECT_EQ(json::whole(profile, "name_changes"), 0) << "claiming the local name changes nothing";
    EXPECT_EQ(json::whole(json::rec(a.state, "wallets"), "diamond"), 50000);

    // A second phone of the same account with another local name takes the online one, for free.
    Device b(w);
    b.state = hero("Someone_Else", 50000, "save-b");
    b.start();
    // Starting is enough: the profile's name replaces the local one in the save without a call to
    // choose_name.
    EXPECT_EQ(b.name(), "Ashwalker");
    EXPECT_EQ(json::whole(json::rec(b.state, "player_profile"), "name_changes"), 0);
    EXPECT_EQ(json::whole(json::rec(b.state, "wallets"), "diamond"), 50000);

    // Another account cannot have it.
    Device c(w, "uid-3");
    c.state = hero("Third_One", 50000, "save-c");
    c.start();
    std::optional<Dict> check;
    // Names clash regardless of case, here in lower case for the check and in capitals for the
    // claim. The first_online flag waives the price, not the clash.
    c.social().check_name("ashwalker", [&](const Dict &r) { check = r; });
    ASSERT_TRUE(check);
    EXPECT_FALSE(json::flag(*check, "available"));
    EXPECT_EQ(json::text(*check, "message"), OnlineSocial::TAKEN);
    EXPECT_EQ(json::text(social_choose(c, "ASHWALKER", true), "message"), OnlineSocial::TAKEN);
    EXPECT_EQ(c.name(), "Third_One");
}

// The price depends on the count of changes and on the last paid one: the first change is free,
// later ones cost 10000, and within a week of a paid change that doubles to 20000. At exactly
// 604800 s, seven days, the week is over. A first online name is free even with 5 changes made and
// one paid an hour ago.
TEST(OnlineSocialNames, RenamesCostByCountAndWait) {
    struct Case {
        const char *what;
        int64_t changes;
        int64_t since_paid; // seconds since the last paid change; -1: never
        bool first_online;
        int64_t cost;
    } cases[] = {
        {"the first change", 0, -1, false, 0},
        {"a later change", 1, -1, false, 10000},
        {"within the week of a paid change", 2, 3600, false, 20000},
        {"the week just over", 2, 604800, false, 10000},
        {"a first online name", 5, 3600, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        Device a(w);
        a.state = hero("Ashwalker");
        Dict &profile = json::rec_mut(a.state, "player_profile");
        profile["name_changes"] = c.changes;
        // Zero stands for "never paid". Otherwise the time lies before T0, the start of the test
        // clock, for example T0 - 3600 for an hour ago.
        profile["name_changed_at"] = c.since_paid < 0 ? 0 : T0 - c.since_paid;
        a.start();
        EXPECT_EQ(a.social().next_cost(c.first_online), c.cost);
        const Dict answer = social_choose(a, "Emberfall", c.first_online);
        ASSERT_TRUE(json::flag(answer, "ok")) << json::text(answer, "message");
        EXPECT_EQ(a.name(), "Emberfall");
        EXPECT_EQ(a.social().online_name(), "Emberfall");
        const Dict &after = json::rec(a.state, "player_profile");
        // Free changes count too: the first row goes from 0 to 1, and the first online name from 5
        // to 6.
        EXPECT_EQ(json::whole(after, "name_changes"), c.changes + 1);
        EXPECT_EQ(json::whole(json::rec(a.state, "wallets"), "diamond"), 50000 - c.cost);
        if (c.cost > 0)
            EXPECT_EQ(json::whole(after, "name_changed_at"), a.now());
        else
            EXPECT_EQ(json::whole(after, "name_changed_at"), c.since_paid < 0 ? 0 : T0 - c.since_paid)
                << "a free change starts no wait";
    }
}

TEST(OnlineSocialNames, EachRefusalIsReachable) {
    World w;
    {
        SCOPED_TRACE("not enough diamonds");
        Device a(w);
        a.state = hero("Ashwalker", 5000);
        // One earlier change sets the price at 10000, above the 5000 held. With a count of 0 the
        // rename would be free and the balance would not matter.
        json::rec_mut(a.state, "player_profile")["name_changes"] = 1;
        a.start();
        EXPECT_EQ(json::text(social_choose(a, "Emberfall"), "message"), OnlineSocial::NO_DIAMONDS);
        EXPECT_EQ(a.name(), "Ashwalker");
    }
    {
        SCOPED_TRACE("the server refuses the claim");
        Device a(w, "uid-5");
        a.state = hero("Ashwalker5", 50000, "save-5");
        a.start();
        // Cut off only after start(), so that there is a session and it is the claim itself that
        // fails.
        a.mock->set_online(false);
        EXPECT_EQ(json::text(social_choose(a, "Emberfall"), "message"), OnlineSocial::NOT_RESERVED);
        a.mock->set_online(true);
        EXPECT_EQ(a.name(), "Ashwalker5");
    }
    {
        SCOPED_TRACE("no character");
        Device a(w, "uid-6");
        a.start();
        EXPECT_EQ(json::text(social_choose(a, "Emberfall"), "message"), OnlineSocial::NO_CHARACTER);
    }
    {
        SCOPED_TRACE("a rule's own text passes through");
        Device a(w, "uid-7");
        a.state = hero("Ashwalker7", 50000, "save-7");
        a.start();
        // The name breaks the rule by the space in it. The text shown is that of the name rule,
        // not one of OnlineSocial's own messages.
        EXPECT_EQ(json::text(social_choose(a, "no spaces"), "message"), "Letters, numbers and _ only");
    }
    {
        SCOPED_TRACE("a signed-out rename whose save fails");
        Device a(w, "uid-8");
        a.state = hero("Ashwalker8", 50000, "save-8");
        a.start();
        a.node->sign_out();
        // The whole state is compared afterwards, so a charge, a raised count or a new name left
        // behind by the failed save would show.
        const Dict before = a.state;
        a.files.fail_on(FaultyFileSystem::Op::Write, Device::SAVE);
        EXPECT_EQ(json::text(social_choose(a, "Emberfall"), "message"), OnlineSocial::NOT_SAVED);
        EXPECT_EQ(a.state, before) << "all or nothing";
        a.files.clear();
        EXPECT_TRUE(json::flag(social_choose(a, "Emberfall"), "ok"));
        EXPECT_EQ(a.social().online_name(), "") << "never claimed online";
    }
}

TEST(OnlineSocialNames, AClaimWhoseSaveFailedRenamesTheHeroAtTheNextPollForFree) {
    World w;
    Device a(w);
    a.state = hero("Ashwalker");
    // With one change already counted, a normal rename would cost 10000, which makes the free
    // repair below visible.
    json::rec_mut(a.state, "player_profile")["name_changes"] = 1;
    a.start();
    // Claims the present name first, so that the next choice is a real rename and not the first
    // claim.
    ASSERT_TRUE(json::flag(social_choose(a, "Ashwalker"), "ok"));
    a.files.fail_on(FaultyFileSystem::Op::Write, Device::SAVE);
    // The claim reaches the server before the save is written. When the save fails, the online
    // name is already Emberfall while the hero is still Ashwalker, and the poll settles the
    // difference in favour of the online name.
    EXPECT_EQ(json::text(social_choose(a, "Emberfall"), "message"), OnlineSocial::NOT_SAVED);
    EXPECT_EQ(a.social().online_name(), "Emberfall");
    EXPECT_EQ(a.name(), "Ashwalker");
    a.files.clear();
    a.run(5.0);
    EXPECT_EQ(a.name(), "Emberfall");
    EXPECT_EQ(json::whole(json::rec(a.state, "wallets"), "diamond"), 50000) << "kept at no cost";
    EXPECT_EQ(json::whole(json::rec(a.state, "player_profile"), "name_changes"), 1);
}

TEST(OnlineSocialBonus, GrantedPaysOnceIntoTheMailboxAndAGuestNeverAsks) {
    World w;
    Device a(w);
    a.state = hero();
    a.start();
    EXPECT_EQ(social_calls(a, "call session gift"), 1);
    EXPECT_TRUE(a.social().bonus_claimed_locally());
    EXPECT_FALSE(a.social().bonus_teaser());
    EXPECT_EQ(a.diamonds_in_mail(), OnlineSocial::BONUS_DIAMONDS);
    ASSERT_FALSE(a.toasts.empty());
    EXPECT_EQ(a.toasts.back(), "+1000 diamonds in your Mailbox");
    a.run(60.0);
    EXPECT_EQ(social_calls(a, "call session gift"), 1) << "the bonus is in the save";

    // Another save of the same account: "already", and the mail made for the first save stays unpaid.
    Device b(w);
    b.state = hero("Ashwalker", 50000, "save-b");
    b.start();
    EXPECT_EQ(social_calls(b, "call session gift"), 1);
    EXPECT_EQ(b.diamonds_in_mail(), 0);
    EXPECT_TRUE(b.social().bonus_teaser());
    // The second save knows of the mail but must not pay it out, hence the 0 diamonds above.
    EXPECT_TRUE(server_mail::holds(b.remembered(), "signin_gift"));
    b.run(60.0);
    EXPECT_EQ(social_calls(b, "call session gift"), 1) << "denied for good";

    Device guest(w, "anon-9", "anonymous");
    guest.state = hero("Guest_One", 50000, "save-g");
    guest.start();
    guest.run(60.0);
    EXPECT_EQ(social_calls(guest, "call session gift"), 0);
    EXPECT_TRUE(guest.social().bonus_teaser());
}

TEST(OnlineSocialBonus, AnUntrustedAccountIsDeniedAndFailuresBackOffToHalfAnHour) {
    World w;
    {
        Device a(w, "uid-u");
        // Stored before start(), because the first request for the bonus is made there. The
        // refusal is final: 60 s later there is still one call, where a failure would have been
        // tried again.
        w.server->store().put("users/uid-u/server/state", Dict{{"strikes", 3}});
        a.state = hero();
        a.start();
        EXPECT_EQ(social_calls(a, "call session gift"), 1);
        EXPECT_FALSE(a.social().bonus_claimed_locally());
        a.run(60.0);
        EXPECT_EQ(social_calls(a, "call session gift"), 1);
    }
    // Set on the shared server only after the denied account is done; from here each bonus call
    // fails and is due for a retry.
    ASSERT_TRUE(w.server->store().set_key(server_functions::FUNCTIONS_DOWN, Value(true)));
    Device a(w, "uid-b");
    a.state = hero();
    a.start();
    // The first failure happened in start(). The wait in force is the previous backoff, so the two
    // lists run one step apart: after it the wait is 30 s and the backoff already 60. Doubling
    // goes on until 960 would give 1920, which is held at 1800.
    std::vector<int64_t> backoffs{a.social().bonus_backoff_s()};
    std::vector<int64_t> waits{a.social().bonus_retry_at() - a.now()};
    for (int i = 0; i < 7; ++i) {
        const int before = social_calls(a, "call session gift");
        // Stops after the run that brought a new call. Time passing after that call would shorten
        // the measured wait, so the retry has to fall at the end of the run.
        while (social_calls(a, "call session gift") == before)
            a.run(5.0, 5.0);
        backoffs.push_back(a.social().bonus_backoff_s());
        waits.push_back(a.social().bonus_retry_at() - a.now());
    }
    EXPECT_EQ(backoffs, (std::vector<int64_t>{60, 120, 240, 480, 960, 1800, 1800, 1800}));
    EXPECT_EQ(waits, (std::vector<int64_t>{30, 60, 120, 240, 480, 960, 1800, 1800}));
}
