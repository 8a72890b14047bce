// The quiz ledger of a promotion pass and the paid track of the diary pass: answers in any order,
// free rewards at once and ledger rewards once the pass is owned, each paid once, and every refusal
// leaving the game as it was.

#include "shop/offers.h"

#include "events/novice_diary.h"
#include "shop_game.h"
#include "support/offer_state.h"

#include <gtest/gtest.h>

using shop_test::catalogue_of;
using shop_test::ShopGame;

namespace {

// Question 0 has two answers but one recommended skill, which lets the tests tell the hint from
// the full solution. "shut" asks for stage 99 and so stays closed, and the two diary seals belong
// to different tiers, with one row each at 4 and at 10 points.
const std::string LEDGER = catalogue_of({
    R"({"id": "ledger", "name": "Ledger", "kind": "promotion_pass", "trigger": {"type": "always"},
        "quiz": [
          {"q": 0, "answers": ["skill_a", "skill_b"], "recommended": ["skill_a"],
           "free": {"type": "diamond", "amount": 10}, "paid": {"type": "hollow_jade", "amount": 30}},
          {"q": 1, "answers": ["skill_c"],
           "free": {"type": "diamond", "amount": 20}, "paid": {"type": "hollow_jade", "amount": 40}},
          {"q": 2, "answers": ["skill_d"],
           "free": {"type": "diamond", "amount": 1}, "paid": {"type": "skill_ticket", "amount": 2}}]})",
    R"({"id": "shut", "name": "Shut", "kind": "promotion_pass", "trigger": {"type": "stage", "value": 99},
        "quiz": [{"q": 0, "answers": ["skill_a"], "free": {"type": "diamond", "amount": 1}}]})",
    R"({"id": "diary_pass_novice", "name": "Seal I", "kind": "diary_pass", "trigger": {"type": "diary", "value": "novice"},
        "pass_track": [{"score": 4, "reward": {"type": "diamond", "amount": 70}}]})",
    R"({"id": "diary_pass_middle", "name": "Seal II", "kind": "diary_pass", "trigger": {"type": "diary", "value": "middle"},
        "pass_track": [{"score": 10, "reward": {"type": "diamond", "amount": 80}}]})",
});

// Keeps the order and any repeated skill as given, since both matter to the answers tested below.
List picks(std::initializer_list<const char *> ids) {
    List out;
    for (const char *id : ids)
        out.emplace_back(id);
    return out;
}

// Prints the three lists of question numbers, answered, free reward paid and ledger reward paid,
// so that one comparison covers them all.
std::string progress(const ShopGame &s) {
    return json::print(Value(offers::quiz_view(s.game->state(), "ledger"))).text;
}

} // namespace

// The wrong picks are one too few, one too many, the right number with a skill repeated, and none.
// The repeated skill matters most: it has two entries, both of them valid answers, so comparing
// the size and looking each pick up would let it through.
TEST(OfferQuiz, PicksInAnyOrderAreRightAndAnythingElseIsNotQuite) {
    ShopGame s(LEDGER);
    offers::check(s.g());
    const Dict before = s.g().state();
    for (const List &wrong : {picks({"skill_a"}), picks({"skill_a", "skill_b", "skill_c"}),
                              picks({"skill_a", "skill_a"}), picks({})}) {
        SCOPED_TRACE(json::print(Value(wrong)).text);
        const Dict got = offers::answer(s.g(), "ledger", 0, wrong);
        EXPECT_EQ(json::text(got, "message"), "Not quite.");
        EXPECT_EQ(json::print(Value(json::list(got, "hint"))).text, R"(["skill_a"])");
    }
    EXPECT_EQ(s.g().state(), before) << "a wrong answer changes nothing";
    EXPECT_TRUE(s.f->rec.events.empty()) << "and shows nothing by itself";

    const int64_t diamonds = s.wallet("diamond");
    // The two answers in reverse order are accepted. The free reward goes into the wallet at once,
    // and question 0 enters "done" and "free" but not "paid".
    const Dict right = offers::answer(s.g(), "ledger", 0, picks({"skill_b", "skill_a"}));
    EXPECT_EQ(json::text(right, "message"), "Correct!");
    EXPECT_TRUE(json::rec(right, "paid").empty()) << "the ledger is not owned yet";
    EXPECT_EQ(s.wallet("diamond"), diamonds + 10);
    EXPECT_EQ(progress(s), R"({"done":[0],"free":[0],"paid":[]})");
}

// Answering before the pass is owned saves up the ledger rewards. Once it is owned, a single claim
// pays questions 0 and 1 together, 30 + 40 = 70 jade, and further claims find nothing.
TEST(OfferQuiz, LedgerRewardsWaitForThePassAndArePaidOnce) {
    ShopGame s(LEDGER);
    offers::check(s.g());
    ASSERT_TRUE(json::flag(offers::answer(s.g(), "ledger", 0, picks({"skill_a", "skill_b"})), "ok"));
    ASSERT_TRUE(json::flag(offers::answer(s.g(), "ledger", 1, picks({"skill_c"})), "ok"));
    EXPECT_EQ(json::text(offers::answer(s.g(), "ledger", 1, picks({"skill_c"})), "message"),
              "Unlock the ledger first.")
        << "a done question claims the ledger";
    EXPECT_EQ(json::text(offers::claim_paid(s.g(), "ledger"), "message"), "Unlock the ledger first.");

    test_support::own_offer(s.g(), "ledger");
    const int64_t jade = s.wallet("hollow_jade");
    const Dict claimed = offers::claim_paid(s.g(), "ledger");
    ASSERT_TRUE(json::flag(claimed, "ok"));
    EXPECT_EQ(json::list(claimed, "paid").size(), 2u);
    EXPECT_EQ(s.wallet("hollow_jade"), jade + 70);
    EXPECT_EQ(json::text(offers::claim_paid(s.g(), "ledger"), "message"), "Nothing to claim.");
    // Answering a finished question again acts as a claim, so it gives the claim's refusal and not
    // a second free reward.
    EXPECT_EQ(json::text(offers::answer(s.g(), "ledger", 0, picks({"skill_a", "skill_b"})), "message"),
              "Nothing to claim.");

    const Dict both = offers::answer(s.g(), "ledger", 2, picks({"skill_d"}));
    EXPECT_EQ(json::whole(json::rec(both, "paid"), "amount"), 2) << "owned: both rewards at once";
    EXPECT_EQ(progress(s), R"({"done":[0,1,2],"free":[0,1,2],"paid":[0,1,2]})");
    EXPECT_EQ(json::whole(s.record(), "revision") > 0, true);
}

// An unknown offer and one that never opened give the same message, and the question number is
// looked at when the ledger itself is open.
TEST(OfferQuiz, RefusalsAndAFailedSaveLeaveTheGameAsItWas) {
    ShopGame s(LEDGER);
    offers::check(s.g());
    struct Row {
        const char *id;
        int64_t q;
        const char *message;
    };
    const Row rows[] = {{"nothing", 0, "This ledger has closed."},
                        {"shut", 0, "This ledger has closed."},
                        {"ledger", 7, "Unknown question."}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.message);
        EXPECT_EQ(json::text(offers::answer(s.g(), r.id, r.q, picks({"skill_a"})), "message"), r.message);
    }
    // Ownership replaces the opening: stage 99 is still out of reach, but a player who has the
    // ledger can go on answering.
    test_support::own_offer(s.g(), "shut");
    EXPECT_EQ(json::text(offers::answer(s.g(), "shut", 0, picks({"skill_a"})), "message"), "Correct!")
        << "a delivered ledger takes answers off sale";

    // The entries made by hand above are stored while saving still works, and the snapshot comes
    // after that, so it equals the last saved state whatever saving itself may change.
    ASSERT_TRUE(json::flag(s.g().save_game(), "ok"));
    const Dict before = s.g().state();
    s.fail_saves();
    EXPECT_EQ(json::text(offers::answer(s.g(), "ledger", 1, picks({"skill_c"})), "message"),
              "The reward could not be saved.");
    // The answer was right, so its 20 diamonds and its entries as done and paid out must all be
    // taken back along with the failed save.
    EXPECT_EQ(s.g().state(), before);
}

TEST(OfferDiaryPass, RowsArePaidOnceTheScoreReachesThemWhileThePassIsOwned) {
    ShopGame s(LEDGER);
    // The shipped novice tier: its first two missions are worth 2 points each.
    novice_diary::ensure(s.g());
    const std::vector<novice_diary::Mission> &missions = novice_diary::doc(s.g()).missions;
    ASSERT_GE(missions.size(), 2u);
    // The test needs a score that is too low with one mission and exactly enough with two. If the
    // shipped missions change, it stops here with a clear reason.
    ASSERT_EQ(missions[0].score + missions[1].score, 4);
    json::rec_mut(s.g().state(), novice_diary::KEY)["claimed"] = List{missions[0].index};
    // The score is too low as well at this point, so the message shows that ownership is tested
    // before the score.
    EXPECT_EQ(json::text(offers::claim_diary_pass(s.g(), 4), "message"), "Unlock the Ember Seal first.");
    test_support::own_offer(s.g(), "diary_pass_novice");
    EXPECT_TRUE(offers::diary_pass_owned(s.g().state(), "novice"));
    EXPECT_EQ(offers::diary_track(s.g(), "novice").size(), 1u);
    EXPECT_TRUE(offers::diary_track(s.g(), "nowhere").empty());
    EXPECT_EQ(json::text(offers::claim_diary_pass(s.g(), 4), "message"), "Not yet.");
    // A row is named by its score, and one that does not exist gets the same answer as one not
    // reached yet.
    EXPECT_EQ(json::text(offers::claim_diary_pass(s.g(), 5), "message"), "Not yet.") << "no such row";

    json::rec_mut(s.g().state(), novice_diary::KEY)["claimed"] = List{missions[0].index, missions[1].index};
    const int64_t diamonds = s.wallet("diamond");
    // The recorder is emptied so that the one change counted below belongs to the claim and not to
    // the setup.
    s.f->rec = {};
    const Dict got = offers::claim_diary_pass(s.g(), 4);
    ASSERT_TRUE(json::flag(got, "ok"));
    EXPECT_EQ(json::whole(json::rec(got, "reward"), "amount"), 70);
    EXPECT_EQ(s.wallet("diamond"), diamonds + 70);
    EXPECT_TRUE(offers::diary_paid_claimed(s.g().state(), "novice", 4));
    EXPECT_EQ(s.f->rec.changed, 1) << "one change per claim";
    EXPECT_EQ(json::text(offers::claim_diary_pass(s.g(), 4), "message"), "Not yet.") << "paid once";

    // The claim names a score but no tier, so the diary's current tier decides which track and
    // which seal apply. Row 10 exists in the middle tier, and what is missing is that tier's own
    // seal.
    json::rec_mut(s.g().state(), novice_diary::KEY)["tier"] = "middle";
    EXPECT_EQ(json::text(offers::claim_diary_pass(s.g(), 10), "message"), "Unlock the Ember Seal first.")
        << "the novice seal does not open the middle tier";
}
