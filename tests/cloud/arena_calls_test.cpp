// The arena's server calls from a signed-in device: what each call sends, how every failure reads,
// the advert credit, the week's purchase tally, the owned cosmetics and the ranking.

#include "cloud/arena_client.h"

#include "cloud/competitive_fixture.h"
#include "cloud/social_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace competitive_test;
namespace ac = arena_client;

namespace {

// Drives the arena calls of one player against a scripted server and checks both what was sent and
// what came back. Each call takes a callback, p.answer returns the record given to it,
// p.mock->calls lists the arguments sent to one function, and a canned reply stands in for that
// function's answer. Each test builds its own server and player, but the steps inside a test
// depend on their order: the advert credit, the purchase tally, the owned cosmetics and the held
// ranking carry over from one call to the next.
ac::Snapshot arena_fighter(double attack, double hp) {
    ac::Snapshot s;
    s.attack = attack;
    s.hp = hp;
    return s;
}

// Compared whole with the look that reaches arenaPublish, so a field dropped, added or changed on
// the way shows up.
const Dict ARENA_LOOK{{"gender", "female"}, {"garb", 0}, {"weapon", "w_rare_1"}};

// A won fight as the function returns it. Points is a real on purpose while delta and left are
// whole, so a test can see that the client turns a real count into an int64.
Dict arena_fight_reply() {
    return Dict{
        {"ok", true},
        {"data", Dict{{"won", true}, {"band", "equal"}, {"points", 30.0}, {"delta", 30}, {"left", 4}}}};
}

} // namespace

TEST(ArenaCalls, EachCallSendsItsFieldsInTheOrderTheScreenRelies) {
    Server s;
    s.named("p1");
    Player p(s);
    // Signed out, the calls send nothing, and every check below would fail for that reason instead
    // of its own.
    ASSERT_TRUE(p.social().signed_in());

    const Dict view = p.answer([&](auto done) {
        ac::refresh(&p.social(), arena_fighter(100, 1000), arena_fighter(80, 2000), ARENA_LOOK, done);
    });
    ASSERT_TRUE(json::flag(view, "ok")) << json::text(view, "error_code");
    EXPECT_EQ(json::list(view, "offer").size(), 3u);
    EXPECT_GT(json::num(view, "rating_atk"), 0.0) << "the publish's ratings ride on the offer";
    EXPECT_GT(json::num(view, "rating_def"), 0.0);

    const std::vector<Dict> published = p.mock->calls("arenaPublish");
    ASSERT_EQ(published.size(), 1u);
    // The figure 100 belongs only to the first fighter and 2000 only to the second, so attack and
    // defence sent the wrong way round would show here.
    EXPECT_EQ(json::num(json::rec(published[0], "atk"), "attack"), 100.0);
    EXPECT_EQ(json::num(json::rec(published[0], "def"), "hp"), 2000.0);
    EXPECT_EQ(json::rec(published[0], "look"), ARENA_LOOK);
    ASSERT_EQ(p.mock->calls("arenaOpponents").size(), 1u);
    // The request carries no arguments: the server has to choose rivals from what it already
    // holds, which is why the publish must go first.
    EXPECT_TRUE(p.mock->calls("arenaOpponents")[0].empty());
    // The sent list mixes all calls in the order they were made, so the index of each name gives
    // the order. Both indexes start at 0, and a missing publish would pass the comparison, but the
    // size checks above have already ruled that out.
    size_t publish_at = 0, offer_at = 0;
    for (size_t i = 0; i < p.mock->sent.size(); ++i) {
        const std::string fn = json::text(p.mock->sent[i].args, "name");
        publish_at = fn == "arenaPublish" ? i : publish_at;
        offer_at = fn == "arenaOpponents" ? i : offer_at;
    }
    EXPECT_LT(publish_at, offer_at) << "rivals are asked for against the fighters just sent";

    const std::string target = json::text(json::list(view, "offer")[1].get_object(), "id");
    const Dict fought = p.answer([&](auto done) { ac::fight(&p.social(), target, done); });
    ASSERT_TRUE(json::flag(fought, "ok")) << json::text(fought, "error_code");
    EXPECT_EQ(p.mock->calls("arenaFight").back(), (Dict{{"target", target}}))
        << "no advert flag without a credit";
    EXPECT_TRUE(json::rec(fought, "log").contains("winner"));
    EXPECT_TRUE(fought.at("points").is_int64()) << "points read as a whole number";

    const Dict bought = p.answer([&](auto done) { ac::buy(&p.social(), "ticket", done); });
    EXPECT_EQ(p.mock->calls("arenaShopBuy").back(), (Dict{{"item", "ticket"}}));
    // The fallback of true makes an answer without an ok field fail here instead of passing as a
    // refusal.
    EXPECT_FALSE(json::flag(bought, "ok", true)) << "too few coins";
    EXPECT_EQ(json::text(bought, "error_code"), "not_ready");
}

TEST(ArenaCalls, EveryFailureReadsThroughTheCodeTable) {
    Server s;
    s.named("p1");
    Player p(s);
    struct Case {
        Dict reply;
        const char *code;
        const char *text;
    };
    // The first eight rows go in as status names and come out as the client's own codes, with
    // INTERNAL ending as call_failed. The last two are plain records: an error_code that is
    // present passes through, and a missing one reads as call_failed. Several codes share one
    // text, so code and text are checked separately.
    const Case cases[] = {
        {failed_call("RESOURCE_EXHAUSTED"), "no_fights", "No fights left today."},
        {failed_call("PERMISSION_DENIED"), "untrusted", "This account cannot join right now."},
        {failed_call("FAILED_PRECONDITION"), "not_ready",
         "Play a little first: your progress is still uploading."},
        {failed_call("ABORTED"), "offer_expired", "New rivals: pick again."},
        {failed_call("INVALID_ARGUMENT"), "invalid", "Could not reach the server. Try again."},
        {failed_call("UNIMPLEMENTED"), "off", "The Arena is closed."},
        {failed_call("UNAUTHENTICATED"), "signed_out", "Sign in to join the ranking."},
        {failed_call("INTERNAL"), "call_failed", "Could not reach the server. Try again."},
        {Dict{{"ok", false}, {"error_code", "unavailable"}}, "unavailable",
         "Could not reach the server. Try again."},
        {Dict{{"ok", false}}, "call_failed", "Could not reach the server. Try again."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // All four functions get the same reply, which shows that the code does not depend on the
        // call that failed.
        for (const char *fn : {"arenaPublish", "arenaOpponents", "arenaFight", "arenaShopBuy"}) {
            SCOPED_TRACE(fn);
            p.mock->canned[fn] = c.reply;
        }
        const Dict answers[] = {
            p.answer([&](auto done) { ac::publish(&p.social(), {}, {}, {}, done); }),
            p.answer([&](auto done) { ac::opponents(&p.social(), done); }),
            p.answer([&](auto done) { ac::fight(&p.social(), "rival", done); }),
            p.answer([&](auto done) { ac::buy(&p.social(), "ticket", done); }),
        };
        for (const Dict &a : answers) {
            EXPECT_FALSE(json::flag(a, "ok", true));
            EXPECT_EQ(json::text(a, "error_code"), c.code);
            EXPECT_EQ(ac::message(json::text(a, "error_code")), c.text);
        }
    }
    // A failed publish ends the refresh: no rivals are asked for.
    const size_t offers = p.mock->calls("arenaOpponents").size();
    p.mock->canned["arenaPublish"] = failed_call("PERMISSION_DENIED");
    const Dict refreshed = p.answer([&](auto done) { ac::refresh(&p.social(), {}, {}, {}, done); });
    EXPECT_EQ(json::text(refreshed, "error_code"), "untrusted");
    // The loop above has already asked for rivals, so the count is compared with the one taken
    // just before the refresh and not with 0.
    EXPECT_EQ(p.mock->calls("arenaOpponents").size(), offers);
}

TEST(ArenaCalls, SignedOutSendsNothing) {
    Server s;
    Player p(s);
    p.node->sign_out();
    // Taken after the sign-out, so that traffic from starting up and signing out is not counted.
    const size_t before = p.mock->sent.size();
    // The last call has no social object at all and must read the same as being signed out.
    const Dict answers[] = {
        p.answer([&](auto done) { ac::opponents(&p.social(), done); }),
        p.answer([&](auto done) { ac::fight(&p.social(), "x", done); }),
        p.answer([&](auto done) { ac::fetch_ranking(&p.social(), done); }),
        p.answer([&](auto done) { ac::opponents(nullptr, done); }),
    };
    for (const Dict &a : answers)
        EXPECT_EQ(json::text(a, "error_code"), "signed_out");
    // This is the ranking's answer. The fallback of -1 tells a place of 0 that is really in the
    // record from a missing field.
    EXPECT_EQ(json::whole(answers[2], "place", -1), 0);
    EXPECT_EQ(p.mock->sent.size(), before);
}

TEST(ArenaCalls, TheAdvertCreditIsSpentOnlyByAFightThatWentThrough) {
    Server s;
    Player p(s);
    ac::set_ad_credit(p.social(), true);
    p.mock->canned["arenaFight"] = failed_call("ABORTED");
    p.answer([&](auto done) { ac::fight(&p.social(), "r1", done); });
    EXPECT_TRUE(json::flag(p.mock->calls("arenaFight").back(), "ad"));
    EXPECT_TRUE(ac::ad_credit(p.social())) << "a failed fight keeps the credit for the next try";

    p.mock->canned["arenaFight"] = arena_fight_reply();
    const Dict won = p.answer([&](auto done) { ac::fight(&p.social(), "r1", done); });
    EXPECT_TRUE(json::flag(p.mock->calls("arenaFight").back(), "ad"));
    // The same credit was sent twice, with the failed fight and with this one; the answer that
    // came back ok is what clears it.
    EXPECT_FALSE(ac::ad_credit(p.social()));
    EXPECT_TRUE(won.at("points").is_int64()) << "a count sent as a real reads as a whole number";
    EXPECT_EQ(json::whole(won, "points"), 30);

    p.answer([&](auto done) { ac::fight(&p.social(), "r1", done); });
    // Checked as absent and not as false: without a credit the field is not sent at all.
    EXPECT_FALSE(p.mock->calls("arenaFight").back().contains("ad"));

    // A count no whole number can hold is held to the range, never undefined.
    p.mock->canned["arenaFight"] =
        Dict{{"ok", true}, {"data", Dict{{"points", 1e300}, {"left", -2.5}, {"coins", "many"}}}};
    // The count 1e300 stops at the largest int64, -2.5 loses its fraction towards zero and gives
    // -2, and the text reads as 0. The fallback of -1 would show if coins were missing from the
    // answer.
    const Dict odd = p.answer([&](auto done) { ac::fight(&p.social(), "r1", done); });
    EXPECT_EQ(json::whole(odd, "points"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(json::whole(odd, "left"), -2);
    EXPECT_EQ(json::whole(odd, "coins", -1), 0);
}

TEST(ArenaCalls, ThePurchaseTallyLapsesWithTheWeek) {
    Server s;
    Player p(s);
    EXPECT_EQ(ac::bought(&p.social(), "ticket"), 0);
    ac::note_bought(&p.social(), "ticket", 3);
    ac::note_bought(&p.social(), "jade", 1);
    EXPECT_EQ(ac::bought(&p.social(), "ticket"), 3);
    EXPECT_EQ(ac::bought(&p.social(), "jade"), 1);
    EXPECT_EQ(cloud_meta::load(p.files, cloud_meta::FILE_NAME).arena_bought, p.node->meta().arena_bought)
        << "the tally is saved with the meta";

    // Only the time moves, to a minute past the close, so the reading itself has to notice that
    // the tally belongs to the week before.
    s.set_now(WEEK_CLOSE + 60);
    EXPECT_EQ(ac::bought(&p.social(), "ticket"), 0) << "last week's tally reads 0";
    // The first purchase of a new week has to replace the old tally. If it merely renewed the
    // week, the 3 tickets from before would count again.
    ac::note_bought(&p.social(), "garb", 1);
    EXPECT_EQ(ac::bought(&p.social(), "garb"), 1);
    EXPECT_EQ(ac::bought(&p.social(), "ticket"), 0) << "a new week's tally starts empty";
    EXPECT_EQ(ac::bought(nullptr, "garb"), 0);
}

TEST(ArenaCalls, OwnedCosmeticsFollowTheAccount) {
    Server s;
    // The list holds a repeat, an id that is no arena cosmetic and a number, and arena_garb is the
    // one entry that survives, once. The two accounts own different items, so a check can tell
    // whose list is held.
    s.put("users/p1/server/arena", Dict{{"owned", List{"arena_garb", "arena_garb", "crown", 7}}});
    s.put("users/p2/server/arena", Dict{{"owned", List{"arena_frame"}}});
    Player p(s);
    ASSERT_EQ(p.node->status(), "ready");
    EXPECT_TRUE(ac::owns_cosmetic(p.social(), "arena_garb")) << "read when the account is served";
    EXPECT_FALSE(ac::owns_cosmetic(p.social(), "arena_frame"));
    const cloud_meta::Meta saved = cloud_meta::load(p.files, cloud_meta::FILE_NAME);
    // The saved copy carries the uid beside the items, which is what lets a later load refuse it
    // for another account.
    EXPECT_EQ(ac::to_json(ac::load_owned(saved)), (Dict{{"uid", "p1"}, {"items", List{"arena_garb"}}}));

    // A copy of another account in the meta owns nothing.
    cloud_meta::Meta other = saved;
    // Only the account changes here; the copy inside still names p1, and that mismatch empties the
    // list.
    other.uid = "p2";
    ac::load_owned(p.social(), other);
    EXPECT_FALSE(ac::owns_cosmetic(p.social(), "arena_garb"));

    // A failed read keeps what is held; the next account reads its own.
    ac::load_owned(p.social(), saved);
    // While hold is set the read stays unanswered, so the test can deliver a failure by hand. The
    // flag told starts as true, so only the callback can turn it false.
    p.mock->hold = true;
    bool told = true;
    ac::refresh_owned(&p.social(), [&](bool ok) { told = ok; });
    p.mock->hold = false;
    p.mock->held.back().second(cloud_backend::failure("read_failed"));
    EXPECT_FALSE(told);
    EXPECT_TRUE(ac::owns_cosmetic(p.social(), "arena_garb"));

    // Both checks are needed after the switch: the old item must be gone as well as the new one
    // present, since a merged list would pass the second alone.
    p.switch_to("p2");
    EXPECT_FALSE(ac::owns_cosmetic(p.social(), "arena_garb"));
    EXPECT_TRUE(ac::owns_cosmetic(p.social(), "arena_frame"));
    p.node->sign_out();
    EXPECT_FALSE(ac::owns_cosmetic(p.social(), "arena_frame")) << "signed out owns nothing";
}

TEST(ArenaCalls, TheRankingReadsThroughTheBoardCacheAndAFightRenewsIt) {
    Server s;
    s.named("p1");
    Player p(s);
    const std::string wk = social_rules::istanbul_week(NOW);
    // The rivals r0 to r119 hold 1000 down to 881 points. With 995.5 the player falls between r4
    // at 996 and r5 at 995, so five are ahead and the place is 6. Together they make 121 rows,
    // more than the board shows.
    for (int i = 0; i < 120; ++i)
        s.put("arena/" + wk + "/players/r" + std::to_string(i), Dict{{"name", "R"}, {"points", 1000 - i}});
    s.put("arena/" + wk + "/players/p1", Dict{{"name", "Me"}, {"points", 995.5}});
    const Dict ranked = p.answer([&](auto done) { ac::fetch_ranking(&p.social(), done); });
    ASSERT_TRUE(json::flag(ranked, "ok"));
    EXPECT_EQ(json::list(ranked, "rows").size(), size_t(ac::BOARD_LIMIT));
    EXPECT_EQ(json::whole(ranked, "place"), 6);
    const std::string players = "arena/" + wk + "/players";
    EXPECT_EQ(p.mock->count("query", players), 1);

    p.answer([&](auto done) { ac::fetch_ranking(&p.social(), done); });
    EXPECT_EQ(p.mock->count("query", players), 1) << "served from memory";

    // The stored row drops to 1 point, below the 881 of r119, so the player comes last of 121.
    // Held rows would still answer 6, which makes the place below depend on a new query.
    s.put("arena/" + wk + "/players/p1", Dict{{"name", "Me"}, {"points", 1}});
    p.mock->canned["arenaFight"] = arena_fight_reply();
    p.answer([&](auto done) { ac::fight(&p.social(), "r1", done); });
    const Dict after = p.answer([&](auto done) { ac::fetch_ranking(&p.social(), done); });
    EXPECT_EQ(p.mock->count("query", players), 2) << "a fight drops the held arena rows";
    EXPECT_EQ(json::whole(after, "place"), 0) << "outside the first 100";
}
