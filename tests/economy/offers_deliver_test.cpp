// Buying and delivering: the key chest paid at once, the free road's delivery ids, the mails of one
// delivery in their order with each bonus once, the failed save that takes everything back, the
// money road without a store, and the value figures of the pack cards.

#include "shop/offers.h"

#include "events/monthly_event.h"
#include "shop_game.h"
#include "support/offer_state.h"

#include <gtest/gtest.h>

using shop_test::catalogue_of;
using shop_test::DAY;
using shop_test::MONDAY;
using shop_test::ShopGame;

namespace {

// The amounts here return word for word in the expected mails and sums below, so a change to one
// row has to be carried into the tests. "gift" has neither a period nor a max_buy and can be taken
// repeatedly, "bare" and "event_pass" have no rewards and so show the message of a pack that mails
// nothing, and "back" joins a 24 hour window to a 2 day cooldown so that it can open a second
// time.
const std::string SHOP = catalogue_of({
    R"({"id": "chest", "name": "Chest", "kind": "key_shop", "trigger": {"type": "always"},
        "cost": {"amount": 30}, "period": "day", "max_buy": 2,
        "rewards": [{"type": "diamond", "amount": 40}, {"type": "hollow_jade", "amount": 7}]})",
    R"({"id": "gift", "name": "Gift", "kind": "starter", "free": true, "trigger": {"type": "always"},
        "rewards": [{"type": "diamond", "amount": 5}]})",
    R"({"id": "bare", "name": "Banner", "kind": "starter", "free": true, "trigger": {"type": "always"}})",
    R"({"id": "top", "sku": "top.1", "name": "Top-up", "kind": "topup", "trigger": {"type": "always"},
        "base_price_usd": 10.0, "rewards": [{"type": "diamond", "amount": 1000}]})",
    R"({"id": "pack", "sku": "pack.1", "name": "Pack", "kind": "special", "trigger": {"type": "always"},
        "mileage": 100, "first_purchase_extra": [{"type": "skill_ticket", "amount": 3}],
        "rewards": [{"type": "hollow_jade", "amount": 50}]})",
    R"({"id": "back", "name": "Comeback", "kind": "special", "free": true, "trigger": {"type": "stage_timed", "value": 1},
        "window_hours": 24, "cooldown_days": 2, "rewards": [{"type": "diamond", "amount": 1}]})",
    R"({"id": "event_pass", "sku": "event.pass", "name": "Event Pass", "kind": "event_pass",
        "trigger": {"type": "always"}})",
});

// Gives a vector of strings that can be compared whole with the fixture's mails or tokens, so a
// missing, extra or swapped entry fails the test as surely as a wrong text.
std::vector<std::string> mails_of(std::initializer_list<const char *> list) {
    return std::vector<std::string>(list.begin(), list.end());
}

} // namespace

// The chest costs 30 keys: 70 keys fall to 40 and then to 10, while the diamonds rise by 40 twice.
// The rewards go straight into the wallets, unlike the free and paid packs below, which deliver by
// mail.
TEST(OfferKeyChest, KeysAreSpentAndTheRowsPaidAtOnce) {
    ShopGame s(SHOP);
    json::rec_mut(s.g().state(), "wallets")["ember_key"] = 70;
    const int64_t diamonds = s.wallet("diamond");
    const int64_t jade = s.wallet("hollow_jade");
    const Dict got = offers::buy(s.g(), "chest");
    ASSERT_TRUE(json::flag(got, "ok")) << json::text(got, "message");
    EXPECT_EQ(json::list(got, "rewards").size(), 2u);
    EXPECT_EQ(s.wallet("ember_key"), 40);
    EXPECT_EQ(s.wallet("diamond"), diamonds + 40);
    EXPECT_EQ(s.wallet("hollow_jade"), jade + 7);
    EXPECT_TRUE(s.mails().empty()) << "a chest sends no mail";
    EXPECT_EQ(offers::bought_in_period(s.g(), s.offer("chest")), 1);
    EXPECT_EQ(s.f->rec.changed, 1);
    EXPECT_FALSE(offers::_no_paid_purchase(s.g(), "")) << "a chest is not free";

    ASSERT_TRUE(json::flag(offers::buy(s.g(), "chest"), "ok"));
    // Both grounds for refusal hold here, two chests bought today and 10 keys against a price of
    // 30. The message shows that the purchase limit is tested before the keys.
    const Dict poor = offers::buy(s.g(), "chest");
    EXPECT_EQ(json::text(poor, "message"), "Sold out for now.");
    // The next day clears the limit of two, so the same purchase now gets as far as the price and
    // fails on the keys instead.
    s.at(MONDAY + DAY);
    const Dict short_of_keys = offers::buy(s.g(), "chest");
    EXPECT_EQ(json::text(short_of_keys, "message"), "Not enough Ember Keys.");
    EXPECT_EQ(s.wallet("ember_key"), 10) << "nothing spent";
    EXPECT_EQ(s.wallet("diamond"), diamonds + 80);
}

TEST(OfferKeyChest, AChestWhoseSaveFailsSpendsNothing) {
    ShopGame s(SHOP);
    // Exactly the price of one chest, so the refusal below can come from the save and not from a
    // lack of keys.
    json::rec_mut(s.g().state(), "wallets")["ember_key"] = 30;
    // Whatever a check records has to be in the snapshot already, otherwise the comparison at the
    // end would also see openings that have nothing to do with the purchase.
    offers::check(s.g());
    const Dict before = s.g().state();
    s.fail_saves();
    const Dict got = offers::buy(s.g(), "chest");
    EXPECT_FALSE(json::flag(got, "ok"));
    EXPECT_EQ(json::text(got, "message"), "The chest could not be saved. Nothing was spent.");
    // Comparing the whole state covers the keys, the rewards and the purchase count together, so a
    // rollback that forgets one of them is caught.
    EXPECT_EQ(s.g().state(), before);
}

// A free delivery gets the id "free:", the offer and the number of the purchase, so two gifts and
// one banner give free:gift:1, free:bare:1 and free:gift:2. The banner takes an id and counts as a
// change although it has nothing to mail.
TEST(OfferDelivery, FreeDeliveriesTakeTheirOwnIdsAndARepeatedIdDeliversNothing) {
    ShopGame s(SHOP);
    const Dict first = offers::buy(s.g(), "gift");
    EXPECT_EQ(json::text(first, "message"), "Gift: check your Mailbox.");
    EXPECT_EQ(json::text(offers::buy(s.g(), "bare"), "message"), "Banner unlocked.");
    ASSERT_TRUE(json::flag(offers::buy(s.g(), "gift"), "ok"));
    EXPECT_EQ(s.tokens(), mails_of({"free:gift:1", "free:bare:1", "free:gift:2"}));
    EXPECT_EQ(s.mails(), mails_of({"Gift: diamond 5", "Gift: diamond 5"}));
    EXPECT_EQ(s.f->rec.changed, 3) << "one change per delivery";

    // Handing in a used id is reported as ok and as a duplicate at once: the caller may treat the
    // order as settled, while the count stays at 2 and no mail is added.
    const Dict again = offers::grant(s.g(), "gift", "free:gift:1");
    EXPECT_TRUE(json::flag(again, "ok"));
    EXPECT_TRUE(json::flag(again, "duplicate"));
    EXPECT_EQ(s.mails().size(), 2u);
    EXPECT_EQ(s.f->rec.changed, 3) << "a duplicate announces nothing";
    EXPECT_EQ(offers::bought(s.g().state(), "gift"), 2);
    EXPECT_TRUE(offers::_no_paid_purchase(s.g(), "")) << "free packs alone are no purchase";
    EXPECT_EQ(json::text(offers::grant(s.g(), "nothing", "x"), "message"), "Unknown offer.");
}

// The number in a free id comes from the purchase count, and a re-opening sets that count back to
// 0. The second purchase would then be free:back:1 again and pass for a duplicate, so the time in
// seconds is appended to keep it apart.
TEST(OfferDelivery, AFreeIdOfAnEarlierOpeningIsMadeUnique) {
    ShopGame s(SHOP);
    offers::check(s.g());
    // The stage is raised after the first check, so the offer opens as newly reached and not as
    // something already due when the record was made.
    s.stage(1);
    offers::check(s.g());
    ASSERT_TRUE(json::flag(offers::buy(s.g(), "back"), "ok"));
    // The cooldown of 2 days runs from the opening at MONDAY, and the 24 hour window has closed
    // long before, so this check opens the offer anew.
    s.at(MONDAY + 2 * DAY);
    offers::check(s.g());
    ASSERT_EQ(offers::bought(s.g().state(), "back"), 0) << "re-opened";
    const Dict again = offers::buy(s.g(), "back");
    EXPECT_FALSE(json::flag(again, "duplicate"));
    EXPECT_EQ(s.tokens().back(), "free:back:1:" + std::to_string(MONDAY + 2 * DAY));
    EXPECT_EQ(s.mails().size(), 2u) << "the watched advert delivered";
}

// Paid deliveries are handed to grant with made-up order ids, which passes by the store. The first
// top-up doubles its 1000 diamonds by a second mail, the second does not, and the pack's mileage
// of 100 turns into 100 Ember Keys both times.
TEST(OfferDelivery, OneDeliveryMailsItsContentsThenItsBonusesEachOnce) {
    ShopGame s(SHOP);
    offers::check(s.g());
    offers::buy(s.g(), "gift");
    ASSERT_TRUE(json::flag(offers::grant(s.g(), "top", "iap:1"), "ok"));
    ASSERT_TRUE(json::flag(offers::grant(s.g(), "pack", "iap:2"), "ok"));
    ASSERT_TRUE(json::flag(offers::grant(s.g(), "top", "iap:3"), "ok"));
    ASSERT_TRUE(json::flag(offers::grant(s.g(), "pack", "iap:4"), "ok"));
    EXPECT_EQ(s.mails(),
              mails_of({"Gift: diamond 5", "Top-up: diamond 1000", "First top-up bonus: diamond 1000",
                        "Pack: hollow_jade 50", "Ember Keys: ember_key 100", "Top-up: diamond 1000",
                        "Pack: hollow_jade 50", "Ember Keys: ember_key 100"}))
        << "the top-up came first, so the pack's gift never comes";
    // The bonus is used up after the first top-up, so nothing is left to offer for the next one.
    EXPECT_TRUE(offers::first_bonus(s.g().state(), s.offer("top")).empty());
}

// The free gift taken first does not use up the first purchase gift. The mails of the paid pack
// come as contents, gift, then keys, and that order is part of what is tested.
TEST(OfferDelivery, TheFirstPaidPackBringsItsGiftOnceEvenAfterItsCountIsCleared) {
    ShopGame s(SHOP);
    offers::check(s.g());
    offers::buy(s.g(), "gift");
    ASSERT_TRUE(json::flag(offers::grant(s.g(), "pack", "iap:1"), "ok"));
    EXPECT_EQ(s.mails(), mails_of({"Gift: diamond 5", "Pack: hollow_jade 50",
                                   "First purchase gift: skill_ticket 3", "Ember Keys: ember_key 100"}));
    // A re-opening clears the count that says the pack was bought.
    json::erase_stable(test_support::offer_map(s.g(), "bought"), "pack");
    // Four mails are there already and this delivery adds two, the contents and the keys. The gift
    // must therefore be remembered somewhere other than in the count just erased.
    ASSERT_TRUE(json::flag(offers::grant(s.g(), "pack", "iap:2"), "ok"));
    EXPECT_EQ(s.mails().size(), 6u);
    EXPECT_EQ(s.mails()[4], "Pack: hollow_jade 50");
    EXPECT_EQ(s.mails()[5], "Ember Keys: ember_key 100");
}

// Keys count as payment: the chest leaves no mail of its own, but the pack that follows comes
// without its skill tickets, so two mails remain instead of three.
TEST(OfferDelivery, AChestBoughtBeforeMeansNoGift) {
    ShopGame s(SHOP);
    json::rec_mut(s.g().state(), "wallets")["ember_key"] = 30;
    ASSERT_TRUE(json::flag(offers::buy(s.g(), "chest"), "ok"));
    ASSERT_TRUE(json::flag(offers::grant(s.g(), "pack", "iap:1"), "ok"));
    EXPECT_EQ(s.mails(), mails_of({"Pack: hollow_jade 50", "Ember Keys: ember_key 100"}));
}

// The gift's mail lasts 24 hours from its delivery. The other three, the pack's contents, its
// first purchase gift and its keys, carry 0, which stands for no expiry.
TEST(OfferDelivery, MailsOfAFreePackExpireAndNoOthersDo) {
    ShopGame s(SHOP);
    offers::buy(s.g(), "gift");
    offers::grant(s.g(), "pack", "iap:1");
    const List &mails = json::list(mailbox::view(s.g().state()), "mails");
    ASSERT_EQ(mails.size(), 4u);
    EXPECT_EQ(json::whole(mails[0].get_object(), "expires"), MONDAY + 24 * 3600);
    for (size_t i = 1; i < mails.size(); ++i)
        EXPECT_EQ(json::whole(mails[i].get_object(), "expires"), 0) << i;
}

TEST(OfferDelivery, AFailedSaveTakesTheWholeDeliveryBack) {
    ShopGame s(SHOP);
    offers::check(s.g());
    const Dict before = s.g().state();
    s.fail_saves();
    const Dict failed = offers::grant(s.g(), "top", "iap:9");
    EXPECT_FALSE(json::flag(failed, "ok"));
    EXPECT_EQ(json::text(failed, "message"), "The purchase could not be saved. It will be delivered again.");
    EXPECT_EQ(s.g().state(), before) << "counts, tokens, bonus flag and mails all back";
    EXPECT_EQ(s.f->rec.changed, 0);

    // A token left over from the failed attempt would make this second try a duplicate, and a
    // bonus flag left over would cost the player the first top-up bonus. Both mails arriving
    // proves that neither stayed behind.
    s.mend_saves();
    ASSERT_TRUE(json::flag(offers::grant(s.g(), "top", "iap:9"), "ok")) << "the same id delivers later";
    EXPECT_EQ(s.mails(), mails_of({"Top-up: diamond 1000", "First top-up bonus: diamond 1000"}));
}

TEST(OfferDelivery, TheEventPassTellsTheEventItIsOwned) {
    ShopGame s(SHOP);
    // The running event is written by hand with its pass not owned, so the test depends neither on
    // the calendar nor on how an event starts.
    s.g().state()[monthly_event::KEY] =
        Dict{{"version", 1},
             {"id", "moon"},
             {"window", Dict{{"id", "moon"}, {"start", 1}, {"end", 2}, {"shop_end", 3}}},
             {"hwm", 0},
             {"day", -1},
             {"base", Dict{}},
             {"done", List{}},
             {"all", false},
             {"wallet", 0},
             {"earned", 0},
             {"pass", Dict{{"owned", false}, {"free", List{}}, {"paid", List{}}}},
             {"shop", Dict{}},
             {"settled", false}};
    ASSERT_TRUE(json::flag(offers::grant(s.g(), "event_pass", "iap:e"), "ok"));
    EXPECT_TRUE(json::flag(json::rec(json::rec(s.g().state(), monthly_event::KEY), "pass"), "owned"));
    // A new id makes this a second delivery and not a duplicate, and the pass, having no rewards,
    // answers with the unlocked message instead of pointing to the Mailbox.
    EXPECT_EQ(json::text(offers::grant(s.g(), "event_pass", "iap:f"), "message"), "Event Pass unlocked.");
}

TEST(OfferDelivery, CountsStopAtTheirBound) {
    ShopGame s(SHOP);
    // The count starts at the limit itself, so one more delivery would pass it. The delivery still
    // succeeds and just the counting stops.
    test_support::offer_map(s.g(), "bought")["gift"] = offers::BOUGHT_LIMIT;
    ASSERT_TRUE(json::flag(offers::grant(s.g(), "gift", "free:gift:x"), "ok"));
    EXPECT_EQ(offers::bought(s.g().state(), "gift"), offers::BOUGHT_LIMIT);
}

// The purchase ends at the missing store before anything is granted. Openings are recorded before
// the snapshot, so the state has to match it exactly.
TEST(OfferDelivery, AMoneyPackWithoutAStoreIsRefusedAndNothingDelivered) {
    ShopGame s(SHOP);
    offers::check(s.g());
    const Dict before = s.g().state();
    const Dict got = offers::buy(s.g(), "pack");
    EXPECT_FALSE(json::flag(got, "ok"));
    EXPECT_EQ(json::text(got, "message"), "Purchases are not available on this device.");
    EXPECT_EQ(s.g().state(), before);
}

// The best top-up gives 1000 / 10 = 100 diamonds per dollar, against 400 / 5 = 80 for the cheap
// one. The first row is worth (2500 + 30 * 100) / 100 = 55 dollars; 55 / 4 = 13.75 is cut to 13.7,
// and 1 - 4 / 55 = 92.7 percent to 92. A multiple of 1.05 is given as 0, and without a price both
// the multiple and the saving are 0.
TEST(OfferValue, FiguresFollowTheBestTopUpRate) {
    struct Row {
        const char *what;
        std::string pack;
        double value, multiple;
        int64_t saving;
    };
    // Wraps the differing fields into an offer that is otherwise the same, so the rows differ in
    // nothing but price and rewards. The text must end without a comma, as the closing brace
    // follows it.
    auto pack = [](const std::string &fields) {
        return R"({"id": "p", "name": "P", "kind": "special", "trigger": {"type": "always"}, )" + fields +
               "}";
    };
    const Row rows[] = {
        {"contents and a month of diamonds",
         pack(R"("base_price_usd": 4.0, "rewards": [{"type": "diamond", "amount": 2500}],
                 "daily_rewards": [{"type": "diamond", "amount": 100}], "daily_days": 30)"),
         55.0, 13.7, 92},
        {"just above its price",
         pack(R"("base_price_usd": 10.0, "rewards": [{"type": "diamond", "amount": 1050}])"), 10.5, 0.0, 4},
        {"fund steps count",
         pack(
             R"("base_price_usd": 1.0, "stage_rewards": [{"stage": 5, "rewards": [{"type": "diamond", "amount": 300}]}])"),
         3.0, 3.0, 66},
        {"jade no top-up sells",
         pack(R"("base_price_usd": 1.0, "rewards": [{"type": "hollow_jade", "amount": 900}])"), 0.0, 0.0, 0},
        {"no price", pack(R"("rewards": [{"type": "diamond", "amount": 900}])"), 9.0, 0.0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // A new game for each row, since the pack under test is part of the catalogue. The weaker
        // top-up stands first, so taking the first rate found would give 80.
        ShopGame s(
            catalogue_of({R"({"id": "cheap", "name": "C", "kind": "topup", "trigger": {"type": "always"},
                                     "base_price_usd": 5.0, "rewards": [{"type": "diamond", "amount": 400}]})",
                          R"({"id": "best", "name": "B", "kind": "topup", "trigger": {"type": "always"},
                                     "base_price_usd": 10.0, "rewards": [{"type": "diamond", "amount": 1000}]})",
                          r.pack}));
        const Dict &o = s.offer("p");
        EXPECT_DOUBLE_EQ(offers::regular_rate(s.g(), "diamond"), 100.0);
        EXPECT_NEAR(offers::regular_value_usd(s.g(), o), r.value, 1e-9);
        EXPECT_NEAR(offers::value_multiple(s.g(), o), r.multiple, 1e-9);
        EXPECT_EQ(offers::saving_percent(s.g(), o), r.saving);
    }
}
