// Server mail and broadcasts reaching the mailbox once: which rows pay, the claims on two devices,
// and a claim whose save failed, across restarts.

#include "cloud/server_mail.h"
#include "social_fixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace social_test;

namespace {

// Takes the parsed value without checking that parsing succeeded, so a row passed here must be a
// valid JSON object. Returning by value lets the row outlive the temporary parse result.
Dict smail_row(const char *text) {
    return json::parse_object(text).value.get_object();
}

// Counts exact title matches, each true comparison adding 1. Tests use the count where a second
// delivery matters, since a lookup by title would hide a duplicate.
int smail_count(const Device &d, std::string_view title) {
    int n = 0;
    for (const Value &m : d.mails())
        n += json::text(m.get_object(), "title") == title;
    return n;
}

// Returns the first match, or null when no title matches. The pointer is borrowed from the
// device's mailbox list, so use it before anything changes that list.
const Dict *smail_find(const Device &d, std::string_view title) {
    for (const Value &m : d.mails())
        if (json::text(m.get_object(), "title") == title)
            return &m.get_object();
    return nullptr;
}

// A device whose bonus is already settled, so only the test's mail is in play.
void smail_start(Device &d, std::string_view save_id = "save-a") {
    // The state has to be in place before start, because mail is already delivered by the time
    // start returns.
    d.state = hero("Ashwalker", 50000, save_id);
    json::rec_mut(d.state, "mailbox") =
        Dict{{"version", 1}, {"seq", 0}, {"growth", List{}}, {"mails", List{}}, {"signin_bonus", true}};
    // Puts this mailbox on disk, so a test that later blocks save writes still has an earlier save
    // for a restart to load.
    d.save();
    d.start();
}

} // namespace

TEST(ServerMailRules, WhichRowsPay) {
    // The expiry times in the rows below are written against this value: 1800005400 is 90 minutes
    // ahead, 1800000000 is exactly now.
    const int64_t now = 1'800'000'000;
    // Rows sit on both sides of each limit. A wallet amount must be whole and from 1 to 1,000,000,
    // and offline hours must be from 1 to 24. An expiry equal to now is already too late, a
    // claimed row is refused, and gold is refused even with a fitting amount.
    struct Case {
        const char *row;
        bool pays;
    } cases[] = {
        {R"({"_id":"a","wallet":"diamond","amount":1000000})", true},
        {R"({"_id":"a","wallet":"diamond","amount":1000001})", false},
        {R"({"_id":"a","wallet":"diamond","amount":0})", false},
        {R"({"_id":"a","wallet":"diamond","amount":2.5})", false},
        {R"({"_id":"a","wallet":"gold","amount":10})", false},
        {R"({"_id":"a","wallet":"ember_key","amount":1,"expire_at":1800005400})", true},
        {R"({"_id":"a","wallet":"diamond","amount":1,"expire_at":1800000000})", false},
        {R"({"_id":"a","wallet":"diamond","amount":1,"claimed_at":5})", false},
        {R"({"_id":"o","kind":"offline_hours","hours":0})", false},
        {R"({"_id":"o","kind":"offline_hours","hours":1})", true},
        {R"({"_id":"o","kind":"offline_hours","hours":24})", true},
        {R"({"_id":"o","kind":"offline_hours","hours":25})", false},
        {R"({"_id":"o","kind":"offline_hours","hours":3,"expire_at":1799999999})", false},
        {R"({"_id":"signin_gift","for_save":"mine","wallet":"diamond","amount":1000})", true},
        {R"({"_id":"signin_gift","for_save":"other","wallet":"diamond","amount":1000})", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        // The last argument says whether the save already holds the bonus. It stays false here, so
        // the two signin_gift rows differ only in whether for_save matches "mine".
        EXPECT_EQ(server_mail::payable(smail_row(c.row), now, "mine", false), c.pays);
    }
    EXPECT_FALSE(
        server_mail::payable(smail_row(R"({"_id":"signin_gift","for_save":"mine"})"), now, "mine", true))
        << "the bonus already in the save";

    // Time left is rounded up to whole hours: 5400 seconds give 2, 1 second gives 1, and exactly
    // 3600 stays 1. A row without expire_at gives 0, which stands for no expiry.
    struct Hours {
        const char *row;
        int64_t hours;
    } hours[] = {{R"({})", 0},
                 {R"({"expire_at":1800005400})", 2},
                 {R"({"expire_at":1800000001})", 1},
                 {R"({"expire_at":1800003600})", 1}};
    for (const Hours &h : hours) {
        SCOPED_TRACE(h.row);
        EXPECT_EQ(server_mail::mail_hours(smail_row(h.row), now), h.hours);
    }

    // Remembering 205 ids under a cap of 200 drops m0 to m4, which leaves m5 in front.
    List ids;
    for (int i = 0; i < 205; ++i)
        server_mail::remember(ids, "m" + std::to_string(i), server_mail::MAIL_IDS);
    ASSERT_EQ(ids.size(), 200u);
    EXPECT_EQ(ids.front().get_string(), "m5") << "the oldest fall off the front";
    // An id becomes the last segment of a store path such as users/mock-uid-1/mail/big, so a slash
    // inside it would point to a different path.
    for (const std::string &bad :
         {std::string(), std::string("a/b"), std::string(".."), std::string(65, 'x')})
        EXPECT_FALSE(server_mail::id_ok(bad)) << bad;
    EXPECT_TRUE(server_mail::id_ok("spring-2027_b"));
}

TEST(ServerMailDelivery, OnlyPayableMailIsPaidAndEveryIdIsRemembered) {
    World w;
    ServerStore &s = w.server->store();
    const int64_t soon = T0 + 5400;
    s.put("users/mock-uid-1/mail/big",
          Dict{{"title", "Big"}, {"wallet", "diamond"}, {"amount", 1000001}, {"created_at", 1}});
    s.put("users/mock-uid-1/mail/gold",
          Dict{{"title", "Gold"}, {"wallet", "gold"}, {"amount", 5}, {"created_at", 2}});
    s.put("users/mock-uid-1/mail/soon",
          Dict{{"title", "Arena prize with a title longer than forty characters in all"},
               {"wallet", "skill_ticket"},
               {"amount", 3},
               {"expire_at", soon},
               {"created_at", 3}});
    // Hours 0 and 25 lie just outside the accepted range, so of these three rows only off3 may
    // reach the offline grants.
    s.put("users/mock-uid-1/mail/off0", Dict{{"kind", "offline_hours"}, {"hours", 0}, {"created_at", 4}});
    s.put("users/mock-uid-1/mail/off25", Dict{{"kind", "offline_hours"}, {"hours", 25}, {"created_at", 5}});
    s.put("users/mock-uid-1/mail/off3", Dict{{"kind", "offline_hours"}, {"hours", 3}, {"created_at", 6}});
    // Wallet and amount are both acceptable here. The row is refused because it expired one second
    // before T0.
    s.put("users/mock-uid-1/mail/gift_other", Dict{{"title", "%s%n"},
                                                   {"wallet", "diamond"},
                                                   {"amount", 9},
                                                   {"created_at", 7},
                                                   {"expire_at", T0 - 1}});
    s.put("users/mock-uid-1/mail/plain",
          Dict{{"title", "%s%n %d"}, {"wallet", "ember_key"}, {"amount", 2}, {"created_at", 8}});
    Device a(w);
    smail_start(a);
    // Refused rows are remembered as well as paid ones: eight ids, though only two become mail.
    for (const char *id : {"big", "gold", "soon", "off0", "off25", "off3", "gift_other", "plain"})
        EXPECT_TRUE(server_mail::holds(a.remembered(), id)) << id;
    ASSERT_EQ(a.mails().size(), 2u);
    const Dict *plain = smail_find(a, "%s%n %d");
    ASSERT_NE(plain, nullptr) << "a server title is kept as plain text";
    EXPECT_EQ(json::whole(*plain, "expires"), 0);
    EXPECT_EQ(std::count(a.toasts.begin(), a.toasts.end(), "New mail"), 2);
    // The lookup title is the stored one cut to its first 40 characters. A change to that cut
    // makes the lookup return null, which is dereferenced here without a check.
    const Dict &paid = *smail_find(a, "Arena prize with a title longer than for");
    EXPECT_EQ(json::text(paid, "wallet"), "skill_ticket");
    EXPECT_EQ(json::whole(paid, "amount"), 3);
    EXPECT_EQ(json::text(paid, "title"), "Arena prize with a title longer than for");
    EXPECT_EQ(json::whole(paid, "expires"), T0 + 2 * 3600) << "90 minutes ahead is a 2-hour mail";
    // Offline hours are paid through the grant list and add no letter, which is why the mailbox
    // holds two mails although three rows paid.
    EXPECT_EQ(a.offline_grants, (std::vector<int64_t>{3}));
    EXPECT_EQ(a.offline_windows, 1);
    EXPECT_NE(std::find(a.toasts.begin(), a.toasts.end(), "New mail"), a.toasts.end());
    EXPECT_NE(std::find(a.cues.begin(), a.cues.end(), "notify"), a.cues.end());
    // A paid row is stamped on the server, while an unpayable one is turned down by the device and
    // left unstamped.
    EXPECT_TRUE(s.get("users/mock-uid-1/mail/soon")->contains("claimed_at"));
    EXPECT_FALSE(s.get("users/mock-uid-1/mail/big")->contains("claimed_at"));

    // A second device of the account finds them claimed or unpayable: nothing more is paid.
    Device b(w);
    // This save starts with no remembered ids, so the stamp on the server is what stops a second
    // payment of "soon".
    smail_start(b, "save-b");
    EXPECT_TRUE(b.mails().empty());
    EXPECT_TRUE(server_mail::holds(b.remembered(), "soon"));
    EXPECT_TRUE(b.offline_grants.empty());
}

TEST(ServerMailDelivery, OfTwoDevicesClaimingAtOnceOnlyTheFirstPays) {
    World w;
    Device a(w), b(w);
    // Both devices start before the prize is stored, so neither can collect it during startup.
    smail_start(a);
    smail_start(b, "save-b");
    w.server->store().put(
        "users/mock-uid-1/mail/prize",
        Dict{{"title", "Prize"}, {"wallet", "diamond"}, {"amount", 500}, {"created_at", 9}});
    // Both read the mail unclaimed; the other phone's claim lands between this one's read and claim.
    a.relay->before_write = [&] { b.social().sync_mail(); };
    // Order inside this call: this device reads the row, the hook runs the other device's whole
    // sync, then this device's claim is written and refused.
    a.social().sync_mail();
    EXPECT_EQ(smail_count(b, "Prize"), 1);
    EXPECT_EQ(smail_count(a, "Prize"), 0) << "the refused claim pays nothing";
    EXPECT_TRUE(server_mail::holds(a.remembered(), "prize")) << "and is not asked again";
    // A refused claim must leave no pending row, because pending rows are paid out on a later
    // start.
    EXPECT_TRUE(a.social().pending_rows().empty());
}

TEST(ServerMailDelivery, TheBonusMailPaysOnlyTheSaveItWasMadeFor) {
    World w;
    w.server->store().put("users/mock-uid-1/mail/signin_gift", Dict{{"title", "Account bound"},
                                                                    {"wallet", "diamond"},
                                                                    {"amount", 1000},
                                                                    {"kind", "signin_gift"},
                                                                    {"for_save", "save-a"},
                                                                    {"created_at", 1}});
    // Set up by hand, since smail_start marks the bonus as settled and the gift would then be
    // refused whatever save it names.
    Device other(w);
    other.state = hero("Ashwalker", 50000, "save-z");
    w.server->store().put("users/mock-uid-1/server/state", Dict{{"gift_granted", true}});
    other.start();
    EXPECT_EQ(other.diamonds_in_mail(), 0);
    // The id is remembered without payment, and the bonus teaser still shows for this save.
    EXPECT_TRUE(server_mail::holds(other.remembered(), "signin_gift"));
    EXPECT_TRUE(other.social().bonus_teaser());

    // The refusal on the first device left the server row unclaimed, so the save it names can
    // still collect all 1000.
    Device mine(w);
    mine.state = hero("Ashwalker", 50000, "save-a");
    mine.start();
    EXPECT_EQ(mine.diamonds_in_mail(), 1000);
    EXPECT_TRUE(mine.social().bonus_claimed_locally());
}

TEST(ServerMailDelivery, AClaimWhoseSaveFailedPaysOnceAfterARestart) {
    World w;
    Device a(w);
    smail_start(a);
    w.server->store().put(
        "users/mock-uid-1/mail/prize",
        Dict{{"title", "Prize"}, {"wallet", "diamond"}, {"amount", 500}, {"created_at", 9}});
    // Only writes to the save file fail. The pending file can still be written, and it is what
    // carries the prize over the restart.
    a.files.fail_on(FaultyFileSystem::Op::Write, Device::SAVE);
    a.social().sync_mail();
    EXPECT_EQ(smail_count(a, "Prize"), 1) << "delivered in memory";
    EXPECT_EQ(a.social().pending_rows().size(), 1u);
    EXPECT_TRUE(a.scratch.files->exists(OnlineSocial::PENDING_FILE));

    // The app dies before any save gets through; the next run finds the save without the prize.
    a.files.clear();
    // The server already counts the prize as claimed, so a fresh sync would not pay it. The
    // pending row restores it, and is removed once the prize is safely in the save.
    a.restart();
    EXPECT_EQ(smail_count(a, "Prize"), 1);
    EXPECT_TRUE(server_mail::holds(a.remembered(), "prize"));
    EXPECT_TRUE(a.social().pending_rows().empty());
    EXPECT_FALSE(a.scratch.files->exists(OnlineSocial::PENDING_FILE));

    // With the pending file gone and the id remembered, this start has nothing left to pay.
    a.restart();
    EXPECT_EQ(smail_count(a, "Prize"), 1) << "paid once";
}

TEST(ServerMailDelivery, APendingRowWaitsForASaveAfterItsDelivery) {
    World w;
    Device a(w);
    smail_start(a);
    w.server->store().put(
        "users/mock-uid-1/mail/prize",
        Dict{{"title", "Prize"}, {"wallet", "diamond"}, {"amount", 500}, {"created_at", 9}});
    a.files.fail_on(FaultyFileSystem::Op::Write, Device::SAVE);
    a.social().sync_mail();
    // Passing time alone must not release the row, as it is still the only lasting record of the
    // prize.
    a.run(10.0);
    EXPECT_EQ(a.social().pending_rows().size(), 1u) << "no save has been written";
    a.files.clear();
    ASSERT_TRUE(a.save()) << "the deferred save";
    // The row is dropped while the device runs after a good save, so the check needs this time to
    // pass first.
    a.run(5.0);
    EXPECT_TRUE(a.social().pending_rows().empty());
    // No pending row is left, so the prize found after this restart comes from the save itself.
    a.restart();
    EXPECT_EQ(smail_count(a, "Prize"), 1);
}

TEST(BroadcastDelivery, OpenBroadcastsArriveOnceAndABuffAloneIsOnlyHeld) {
    World w;
    ServerStore &s = w.server->store();
    // The window closes 90 minutes after T0, which the same rounding up turns into a 2-hour mail.
    s.put("broadcasts/news", Dict{{"start", T0 - 60},
                                  {"end", T0 + 90 * 60},
                                  {"title", Dict{{"en", "News"}, {"de", "Neues"}}},
                                  {"body", Dict{{"en", "Hello"}, {"de", "Hallo"}, {"pt", "Olá"}}},
                                  {"rewards", List{Dict{{"wallet", "diamond"}, {"amount", 300}}}}});
    s.put("broadcasts/buff",
          Dict{{"start", T0 - 60},
               {"end", T0 + 3600},
               {"title", Dict{{"en", "Double"}}},
               {"buff", Dict{{"kind", "battle"}, {"mult", 2.0}, {"from", T0 - 60}, {"to", T0 + 60}}}});
    // Opens 600 seconds after T0, so the first session fetches it but does not deliver it.
    s.put("broadcasts/later", Dict{{"start", T0 + 600},
                                   {"end", T0 + 7200},
                                   {"title", Dict{{"en", "Later"}}},
                                   {"rewards", List{Dict{{"wallet", "diamond"}, {"amount", 1}}}}});
    // Start equals end, an empty window, so three of the four stored broadcasts are kept.
    s.put("broadcasts/broken", Dict{{"start", T0}, {"end", T0}, {"title", Dict{{"en", "Broken"}}}});
    Device a(w);
    // Set before start because the text is chosen at delivery. There is no de_AT entry, so the
    // plain de title is used.
    a.locale = "de_AT";
    smail_start(a);
    EXPECT_EQ(a.shelf.fetched().size(), 3u) << "the broken one is refused";
    EXPECT_DOUBLE_EQ(a.shelf.mult(double(a.now()), 0), 2.0);
    const Dict *letter = smail_find(a, "Neues");
    ASSERT_NE(letter, nullptr);
    int news = 0;
    for (const Value &m : a.mails())
        news += json::text(m.get_object(), "title") == "Neues";
    // The letter and its reward mail share one title, so a single delivery counts as 2.
    EXPECT_EQ(news, 2) << "a letter and one reward";
    EXPECT_EQ(json::whole(*letter, "expires"), T0 + 2 * 3600);
    EXPECT_TRUE(server_mail::holds(a.remembered("broadcasts"), "news"));
    EXPECT_FALSE(server_mail::holds(a.remembered("broadcasts"), "buff")) << "nothing to deliver";
    // No claim is written for a broadcast that carries only a buff, so its effect does not depend
    // on claiming.
    EXPECT_FALSE(s.get("users/mock-uid-1/broadcast_claims/buff"));

    // A later session delivers what opened since, and nothing twice.
    w.clock.advance_seconds(900);
    // 900 seconds is past the 600-second opening of "later" and well inside the 5400 seconds left
    // for "news", so both are open in this session.
    a.restart();
    EXPECT_EQ(smail_count(a, "Neues"), 2);
    // One mail, not two: this broadcast has a reward but no body text.
    EXPECT_EQ(smail_count(a, "Later"), 1);

    // Another device of the account finds the claims made.
    Device b(w);
    smail_start(b, "save-b");
    EXPECT_EQ(smail_count(b, "News"), 0);
    // The id is remembered even though this device was paid nothing.
    EXPECT_TRUE(server_mail::holds(b.remembered("broadcasts"), "news"));
}
