// Openings and payouts with the clock set by hand: visits at their edge, openings in catalogue order
// and never twice, cooldown re-openings, the generation gate, the counters the triggers read, the
// daily batches and fund steps, what is on sale and the popup queue.

#include "shop/offers.h"

#include "shop_game.h"
#include "support/offer_state.h"

#include <gtest/gtest.h>

using shop_test::catalogue_of;
using shop_test::DAY;
using shop_test::MONDAY;
using shop_test::ShopGame;

namespace {

const std::string DIAMONDS_5 = R"([{"type": "diamond", "amount": 5}])";

// Builds one catalogue row from raw JSON: trigger is a whole object, and more holds further fields
// without a leading comma, because the comma is added here when there are any. The offer is
// neither free nor priced in keys, so the tests below deliver it through grant or mark it as owned
// instead of buying it.
std::string plain(const std::string &id, const std::string &trigger, const std::string &more = "") {
    return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "kind": "special", "trigger": )" + trigger +
           R"(, "rewards": )" + DIAMONDS_5 + (more.empty() ? "" : ", " + more) + "}";
}

// Lets a returned list of offer ids be compared whole, so the order of the openings is tested
// along with their presence.
std::vector<std::string> ids(std::initializer_list<const char *> list) {
    return std::vector<std::string>(list.begin(), list.end());
}

} // namespace

// The gap is measured from the previous check and not from the start of the visit. The check at
// 1799 seconds stays in the first visit and moves "seen" forward, so the next visit needs another
// 1800 seconds and starts at 3599. Checking again in the same second gives a gap of 0 and no
// further visit.
TEST(OfferCheck, VisitsCountFromTheFirstCheckAndAfterHalfAnHourAway) {
    ShopGame s(catalogue_of({plain("a", R"({"type": "always"})")}));
    struct Step {
        int64_t at;
        int64_t sessions, gap;
    };
    const Step steps[] = {
        {MONDAY, 1, 0},
        {MONDAY + 1799, 1, 1799},
        {MONDAY + 1799 + 1800, 2, 1800},
        {MONDAY + 1799 + 1800, 2, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.at - MONDAY);
        s.at(step.at);
        offers::check(s.g());
        EXPECT_EQ(json::whole(s.record(), "sessions"), step.sessions);
        EXPECT_EQ(json::whole(s.record(), "gap"), step.gap);
        EXPECT_EQ(json::whole(s.record(), "seen"), step.at);
    }
}

// Two offers open in the first check, yet the revision rises by one, and a check that opens
// nothing leaves it alone.
TEST(OfferCheck, OffersOpenInCatalogueOrderOnceEach) {
    ShopGame s(catalogue_of({plain("late", R"({"type": "stage", "value": 5})", R"("popup": true)"),
                             plain("first", R"({"type": "always"})", R"("popup": true)"),
                             plain("never", R"({"type": "stage", "value": 1000})"),
                             plain("second", R"({"type": "level", "value": 1})")}));
    EXPECT_EQ(offers::check(s.g()), ids({"first", "second"}));
    EXPECT_EQ(json::whole(s.record(), "revision"), 1);
    EXPECT_EQ(offers::opened_at(s.g().state(), "first"), MONDAY);
    EXPECT_TRUE(offers::check(s.g()).empty()) << "a repeated check opens nothing";
    EXPECT_EQ(json::whole(s.record(), "revision"), 1);

    s.stage(5);
    s.at(MONDAY + 60);
    EXPECT_EQ(offers::check(s.g()), ids({"late"}));
    // The queue follows the time of opening and not the catalogue, where "late" stands first.
    // "second" is missing because it has no popup.
    EXPECT_EQ(json::print(Value(json::list(s.record(), "queue"))).text, R"(["first","late"])");
    EXPECT_EQ(offers::opened_at(s.g().state(), "first"), MONDAY) << "an opened offer keeps its time";
    // -1 stands for an offer that has never opened, which differs from the 0 of an offer passed
    // over.
    EXPECT_EQ(offers::opened_at(s.g().state(), "never"), -1);
    EXPECT_EQ(json::whole(s.record(), "catalog"), offers::CATALOG);
}

// Two counts are kept apart here. The re-opening clears the all-time count, while the weekly limit
// of one goes on, so the offer is open again and announced by a popup although nothing can be
// bought until the week is over.
TEST(OfferCheck, ACooldownReopensTheOfferAndQueuesItsPopupAgain) {
    ShopGame s(catalogue_of({plain("comeback", R"({"type": "stage_timed", "value": 2})",
                                   R"("window_hours": 24, "cooldown_days": 3, "popup": true,
                                      "period": "week", "max_buy": 1)")}));
    offers::check(s.g()); // the record is made before the trigger holds
    s.stage(2);
    // A little past the start of the day, so that the exact edges below show the cooldown counting
    // from the moment of opening and not from midnight.
    const int64_t opened = MONDAY + 100;
    s.at(opened);
    ASSERT_EQ(offers::check(s.g()), ids({"comeback"}));
    const Dict bought = offers::grant(s.g(), "comeback", "order:1");
    ASSERT_TRUE(json::flag(bought, "ok"));
    EXPECT_TRUE(json::list(s.record(), "queue").empty()) << "a delivery takes the popup off";
    EXPECT_EQ(offers::remaining(s.g(), s.offer("comeback")), 0);

    // One second short of three days, so the offer stays as it was and its purchase still counts.
    s.at(opened + 3 * DAY - 1);
    EXPECT_TRUE(offers::check(s.g()).empty());
    EXPECT_EQ(offers::bought(s.g().state(), "comeback"), 1);

    // The edge itself belongs to the re-opening: at exactly three days the offer opens with a new
    // time.
    s.at(opened + 3 * DAY);
    EXPECT_EQ(offers::check(s.g()), ids({"comeback"}));
    EXPECT_EQ(offers::opened_at(s.g().state(), "comeback"), opened + 3 * DAY);
    EXPECT_EQ(offers::bought(s.g().state(), "comeback"), 0) << "the all-time count starts again";
    EXPECT_EQ(offers::remaining(s.g(), s.offer("comeback")), 0) << "the week's purchase still counts";
    EXPECT_EQ(json::print(Value(json::list(s.record(), "queue"))).text, R"(["comeback"])");

    // The second cooldown is over by now, so the stage below the required 2 is the one thing that
    // holds the offer back.
    s.stage(1);
    s.at(opened + 6 * DAY);
    EXPECT_TRUE(offers::check(s.g()).empty()) << "no re-opening while the trigger fails";
}

// An old record meeting a new catalogue would otherwise open a pile of timed offers at once.
// Passed over is an offer with a window and a late trigger that is already due; "plain_due" has no
// window, "stage_due" has a plain stage trigger, and "timed_later" is not due yet, so these three
// still open.
TEST(OfferCheck, AnOldGenerationPassesOverLateTimedOffersAlreadyDue) {
    ShopGame s(catalogue_of(
        {plain("timed_due", R"({"type": "session_timed", "value": 1})", R"("window_hours": 48)"),
         plain("plain_due", R"({"type": "session_timed", "value": 1})"),
         plain("stage_due", R"({"type": "stage", "value": 0})", R"("window_hours": 48)"),
         plain("timed_later", R"({"type": "session_timed", "value": 2})", R"("window_hours": 48)")}));
    offers::ensure(s.g());
    // A record from before the generation, made before these offers existed.
    Dict &record = test_support::offer_map(s.g(), "opened");
    // Without the openings and the generation mark the record looks like one written before both.
    // The check that follows is the first visit, which makes the offers asking for one session
    // due.
    record.clear();
    json::erase_stable(json::rec_mut(s.g().state(), offers::KEY), "catalog");
    EXPECT_EQ(offers::check(s.g()), ids({"plain_due", "stage_due"}));
    // An opening time of 0 marks the offer as dealt with, so later checks do not open it, and its
    // 48 hour window counts as long closed.
    EXPECT_EQ(offers::opened_at(s.g().state(), "timed_due"), 0) << "passed over for good";
    EXPECT_FALSE(offers::active(s.g(), s.offer("timed_due")));

    // An hour away is more than the 1800 seconds a new visit needs, so the session count reaches 2
    // and the last offer becomes due.
    s.at(MONDAY + 3600);
    EXPECT_EQ(offers::check(s.g()), ids({"timed_later"})) << "the gate holds only once";
}

// Two counters feed these triggers, losses to one boss in a row and shortages of one currency. An
// opening uses up what it needed, so the same losses cannot open an offer twice.
TEST(OfferCheck, LostBossFightsAndShortagesOpenTheirOffersAndAreUsedUp) {
    ShopGame s(catalogue_of(
        {plain("stuck", R"({"type": "stuck_timed", "value": 2})", R"("window_hours": 48, "min_stage": 3)"),
         plain("short", R"({"type": "funds_timed", "value": 2})",
               R"("window_hours": 48, "need": "soul_splinter")")}));
    offers::check(s.g());
    s.stage(3);
    offers::note_defeat(s.g(), "3:boss_a");
    // The loss to boss_b replaces the one to boss_a, so the count is 1 and not 2, and the offer
    // needs one more loss to the same boss.
    offers::note_defeat(s.g(), "4:boss_b");
    EXPECT_TRUE(offers::check(s.g()).empty()) << "another boss starts the count again";
    offers::note_defeat(s.g(), "4:boss_b");
    offers::note_short(s.g(), "soul_splinter");
    // A shortage of another currency does not help the offer that needs soul_splinter: there is
    // one of those so far, and two are required.
    offers::note_short(s.g(), "diamond");
    EXPECT_EQ(offers::check(s.g()), ids({"stuck"}));
    EXPECT_TRUE(json::rec(s.record(), "stuck").empty());
    offers::note_short(s.g(), "soul_splinter");
    EXPECT_EQ(offers::check(s.g()), ids({"short"}));
    // Three shortages were noted and the opening used two of them, so n is 3 - 2 = 1. No entry for
    // soul_splinter remains.
    EXPECT_EQ(json::print_sorted(Value(json::rec(s.record(), "short"))).text, R"({"n":1})");

    offers::note_defeat(s.g(), "5:boss_c");
    offers::note_clear(s.g());
    EXPECT_TRUE(json::rec(s.record(), "stuck").empty()) << "a won boss fight forgets the losses";
    // With the one left over this would make 1006, so the total has to stop at its limit on the
    // way.
    for (int i = 0; i < 1005; ++i)
        offers::note_short(s.g());
    EXPECT_EQ(json::whole(json::rec(s.record(), "short"), "n"), offers::SHORT_LIMIT);
}

// A day brings two mails, one per reward row. Delivery pays day 1, the check three days later pays
// days 2 to 4 and makes 2 + 6 = 8, and the last check pays days 5 to 7 for 14 in all, however many
// days have passed.
TEST(OfferPayouts, DailyBatchesCatchUpAndStopAtTheirDays) {
    ShopGame s(catalogue_of({R"({"id": "week", "name": "Week Card", "kind": "periodic", "free": true,
        "trigger": {"type": "always"}, "daily_days": 7,
        "daily_rewards": [{"type": "diamond", "amount": 10}, {"type": "hollow_jade", "amount": 1}]})"}));
    offers::check(s.g());
    ASSERT_TRUE(json::flag(offers::buy(s.g(), "week"), "ok"));
    EXPECT_EQ(s.mails().size(), 2u) << "the first day at delivery";
    EXPECT_EQ(offers::drip_left(s.g().state(), "week"), 6);
    s.at(MONDAY + 3 * DAY + 5);
    // The single empty id tells the caller that something changed even though no offer opened; an
    // empty list would mean that nothing happened.
    EXPECT_EQ(offers::check(s.g()), std::vector<std::string>{""}) << "mailed, nothing opened";
    EXPECT_EQ(s.mails().size(), 8u) << "days 2 to 4 caught up";
    EXPECT_EQ(s.mails().back(), "Week Card: hollow_jade 1");
    EXPECT_EQ(
        json::whole(mailbox::view(s.g().state()).at("mails").get_array().back().get_object(), "expires"), 0)
        << "daily mails never expire, even for a free pack";
    EXPECT_TRUE(offers::check(s.g()).empty()) << "the same day pays once";
    s.at(MONDAY + 30 * DAY);
    offers::check(s.g());
    EXPECT_EQ(s.mails().size(), 14u) << "seven days at most";
    EXPECT_EQ(offers::drip_left(s.g().state(), "week"), 0);
    EXPECT_TRUE(json::list(s.record(), "drip").empty()) << "a finished payout is dropped";
}

// Buying at stage 12 mails the steps for 5 and 10 at once, and the step for 15 follows in the
// check after the stage is reached. fund_sent is a number of steps and not a stage, so it reads 2
// and then 3.
TEST(OfferPayouts, FundStepsMailAsTheHighestStageReachesThem) {
    ShopGame s(catalogue_of({R"({"id": "fund", "name": "Fund", "kind": "special", "free": true,
        "trigger": {"type": "always"}, "max_buy": 1, "stage_rewards": [
            {"stage": 5, "rewards": [{"type": "diamond", "amount": 100}]},
            {"stage": 10, "rewards": [{"type": "diamond", "amount": 200}]},
            {"stage": 15, "rewards": [{"type": "diamond", "amount": 300}]}]})"}));
    // The fixture's stages end at 20.
    s.stage(12);
    offers::check(s.g());
    // The stage already covers two steps, so the 0 comes from the missing ownership alone.
    EXPECT_EQ(offers::fund_payout(s.g()), 0) << "nothing before the fund is owned";
    const Dict bought = offers::buy(s.g(), "fund");
    ASSERT_TRUE(json::flag(bought, "ok")) << json::text(bought, "message");
    EXPECT_EQ(s.mails(), (std::vector<std::string>{"Fund: diamond 100", "Fund: diamond 200"}));
    EXPECT_EQ(offers::fund_sent(s.g().state(), "fund"), 2);
    EXPECT_TRUE(offers::check(s.g()).empty());
    s.stage(15);
    EXPECT_EQ(offers::check(s.g()), std::vector<std::string>{""});
    EXPECT_EQ(s.mails().back(), "Fund: diamond 300");
    EXPECT_EQ(offers::fund_sent(s.g().state(), "fund"), 3);
}

// An offer not opened yet and one whose required offer is not owned give the same message, while
// an empty message means that the purchase may go ahead.
TEST(OfferSale, CanBuyNamesEachRefusal) {
    ShopGame s(catalogue_of({plain("open", R"({"type": "always"})", R"("max_buy": 1)"),
                             plain("closed", R"({"type": "stage", "value": 9})"),
                             plain("needs", R"({"type": "always"})", R"("requires": "open")"),
                             R"({"id": "daily", "name": "Daily", "kind": "periodic", "free": true,
                                 "trigger": {"type": "always"}, "daily_days": 3,
                                 "daily_rewards": [{"type": "diamond", "amount": 1}]})"}));
    offers::check(s.g());
    struct Row {
        const char *id;
        const char *message;
    };
    const Row before[] = {{"nothing", "Unknown offer."},
                          {"closed", "This offer is not available."},
                          {"needs", "This offer is not available."},
                          {"open", ""}};
    for (const Row &r : before) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(json::text(offers::can_buy(s.g(), r.id), "message"), r.message);
    }
    // One purchase changes two answers: "open" has reached its max_buy of 1, and "needs" now has
    // the offer it requires.
    test_support::own_offer(s.g(), "open");
    EXPECT_EQ(json::text(offers::can_buy(s.g(), "open"), "message"), "Sold out for now.");
    EXPECT_TRUE(json::flag(offers::can_buy(s.g(), "needs"), "ok"));

    // The list of running payouts is filled by hand up to its limit, with "from" given as a day
    // number and not in seconds. Just an offer that would add another payout is refused.
    List &drip = json::list_mut(json::rec_mut(s.g().state(), offers::KEY), "drip");
    for (int i = 0; i < offers::DRIP_LIMIT; ++i)
        drip.emplace_back(Dict{{"id", "daily"}, {"from", MONDAY / DAY}, {"days", 3}, {"sent", 1}});
    EXPECT_EQ(json::text(offers::can_buy(s.g(), "daily"), "message"), "Too many running daily packs.");
    EXPECT_TRUE(json::flag(offers::can_buy(s.g(), "needs"), "ok")) << "a pack without daily rows still sells";
}

// The list is sorted by "order" first and by id within the same order, so day_a comes before day_b
// although the catalogue has them the other way round. An offer that has not opened is left out.
TEST(OfferSale, ShopListsKeepSoldOutPeriodicOffersAndDropSoldOutOneTimeOnes) {
    ShopGame s(
        catalogue_of({plain("once", R"({"type": "always"})", R"("max_buy": 1, "order": 2)"),
                      plain("day_b", R"({"type": "always"})", R"("max_buy": 1, "period": "day", "order": 1)"),
                      plain("day_a", R"({"type": "always"})", R"("max_buy": 1, "period": "day", "order": 1)"),
                      plain("hidden", R"({"type": "stage", "value": 9})"),
                      R"({"id": "top", "name": "Top", "kind": "topup", "trigger": {"type": "always"}})"}));
    offers::check(s.g());
    const std::vector<std::string> kinds{"special"};
    EXPECT_EQ(offers::shop_list(s.g(), kinds), ids({"day_a", "day_b", "once"}));
    test_support::own_offer(s.g(), "once");
    // day_a is used up for today but stays listed, because its limit comes back with the next day.
    // "once" has no period, so it would never be on sale again and drops out.
    offers::grant(s.g(), "day_a", "order:a");
    EXPECT_EQ(offers::remaining(s.g(), s.offer("day_a")), 0);
    EXPECT_EQ(offers::shop_list(s.g(), kinds), ids({"day_a", "day_b"}));
    EXPECT_EQ(offers::shop_list(s.g(), {"topup", "special"}), ids({"top", "day_a", "day_b"}));
}

// Promotion offers and skill offers are ranked apart from each other. A lower promotion offer
// disappears from the timed list and the popups, whereas a lower skill offer gives way in the
// popups and remains in the timed list.
TEST(OfferSale, AHigherPromotionOfferHidesLowerOnesFromTheTimedListAndThePopups) {
    ShopGame s(catalogue_of({plain("rank_two", R"({"type": "promotion_timed", "value": 2})",
                                   R"("window_hours": 24, "popup": true)"),
                             plain("rank_four", R"({"type": "promotion_timed", "value": 4})",
                                   R"("window_hours": 48, "popup": true)"),
                             plain("skills_three", R"({"type": "skill_timed", "value": 3})",
                                   R"("window_hours": 24, "popup": true)"),
                             plain("skills_five", R"({"type": "skill_timed", "value": 5})",
                                   R"("window_hours": 72, "popup": true)")}));
    offers::check(s.g());
    for (const char *id : {"rank_two", "rank_four", "skills_three", "skills_five"}) {
        // Openings and popups are set by hand, so the triggers play no part and the four offers
        // start their windows together.
        test_support::open_offer(s.g(), id);
        json::list_mut(json::rec_mut(s.g().state(), offers::KEY), "queue").emplace_back(id);
    }
    EXPECT_EQ(offers::top_rank_offer(s.g()), 4);
    EXPECT_TRUE(offers::superseded(s.g(), s.offer("rank_two")));
    EXPECT_FALSE(offers::superseded(s.g(), s.offer("rank_four")));
    // Sorted by the time that is left, 24, 48 and 72 hours, and not by catalogue order.
    EXPECT_EQ(offers::timed_active(s.g()), ids({"skills_three", "rank_four", "skills_five"}));
    EXPECT_EQ(offers::next_popup(s.g()), "rank_four") << "the rank two popup is dropped";
    offers::pop_popup(s.g(), "rank_four");
    EXPECT_EQ(offers::next_popup(s.g()), "skills_five") << "a lower skill offer gives way";
    // Asking for the next popup also cleans the stored queue: skills_three has been removed from
    // it and not merely skipped.
    EXPECT_EQ(json::print(Value(json::list(s.record(), "queue"))).text, R"(["skills_five"])");
    // At exactly 72 hours the longest window is closed, so the end of a window no longer belongs
    // to it.
    s.at(MONDAY + 72 * 3600);
    EXPECT_EQ(offers::next_popup(s.g()), "") << "a closed window's popup is stale";
    EXPECT_TRUE(offers::timed_active(s.g()).empty());
}
