// Money packs through the store: nothing on the desktop; with the scripted test store and the
// emulated server, a paid order delivers once and is then consumed and acknowledged; a forged or
// consumed token delivers nothing; a delivery whose save failed arrives exactly once at the next start.

#include "shop/offers_store.h"

#include "cloud/plugin.h"
#include "cloud/server_emulation.h"
#include "shop_game.h"
#include "support/test_store.h"

#include <gtest/gtest.h>

using shop_test::catalogue_of;
using shop_test::DAY;
using shop_test::MONDAY;
using shop_test::ShopGame;

namespace {

// The same text is written out inside STORE_SHOP, because a raw string cannot use the constant.
// The two have to change together, or the test store would sell a product that no offer names.
constexpr const char *PACK_SKU = "dravik.test.pack";

// The pack opens at stage 1, stays for 24 hours and brings 5 mileage; the gift is free and always
// there, to show that free offers work without a store.
const std::string STORE_SHOP = catalogue_of({
    R"({"id": "pack", "sku": "dravik.test.pack", "name": "Pack", "kind": "special",
        "trigger": {"type": "stage_timed", "value": 1}, "window_hours": 24, "mileage": 5, "rewards": [{"type": "hollow_jade", "amount": 50}]})",
    R"({"id": "gift", "name": "Gift", "kind": "starter", "free": true, "trigger": {"type": "always"},
        "rewards": [{"type": "diamond", "amount": 5}]})",
});

// A phone with the store: the scripted store on the game's plugin and the emulated server behind
// the transport, signed in as "alice".
struct StorePhone {
    StorePhone() : s(STORE_SHOP), backend(server, clock) {
        EXPECT_TRUE(server->store().set_key("clock", Value(double(MONDAY))));
        // The store has to be on the plugin before start() makes the Purchases object that asks
        // for it.
        shop.install(*plugin);
        backend.account = "alice";
        backend.sign_in(true, true);
        // The record is made before the pack's trigger holds, so its window opens now.
        offers::check(s.g());
        // Stage 1 is exactly the pack's trigger value, so the check that follows opens its 24-hour
        // window.
        s.stage(1);
        offers::check(s.g());
        start();
    }
    // A start of the game: the purchases are walked again.
    void start() {
        // Replacing the object drops whatever it kept in memory, as a restart would, while the
        // game, the store and the server keep theirs. That is how the tests show what survives a
        // restart.
        purchases = std::make_unique<offers_store::Purchases>(s.g(), plugin.get(), &backend);
        purchases->deliver_pending();
    }
    // Answers from the store and the server arrive only when the plugin is polled. Two turns are
    // enough for an order to be verified, mailed, consumed and acknowledged.
    void frames(int n = 2) {
        for (int i = 0; i < n; ++i)
            plugin->poll();
    }
    // Counts the pack's own mail by its exact text, so the mail with the mileage keys is left out
    // and a double delivery shows as 2.
    int64_t packs_mailed() const {
        int64_t n = 0;
        for (const std::string &m : s.mails())
            n += m == "Pack: hollow_jade 50";
        return n;
    }
    // An order that was never verified has no document on the server and reads as not consumed.
    bool consumed(const std::string &order) {
        const std::optional<Dict> doc = server->store().get("purchases/" + order);
        return doc && json::flag(*doc, "consumed");
    }

    // The order of these members matters: the backend is built from the server and the clock, the
    // test store from the server, and purchases comes last so that it is destroyed before the
    // plugin and backend it points to.
    ShopGame s;
    ManualClock clock;
    std::shared_ptr<EmulatedServer> server =
        std::make_shared<EmulatedServer>(std::make_shared<MemoryStore>());
    test_support::TestStore shop{*server, {{PACK_SKU, "$1.99"}}};
    std::shared_ptr<ScriptedPlugin> plugin = ScriptedPlugin::with_preset();
    Mock backend;
    std::unique_ptr<offers_store::Purchases> purchases;
};

} // namespace

TEST(OfferStore, WithoutAStoreAMoneyPackIsRefusedAndNothingIsDelivered) {
    ShopGame s(STORE_SHOP);
    offers::check(s.g());
    s.stage(1);
    offers::check(s.g());
    auto preset = ScriptedPlugin::with_preset();
    ManualClock clock;
    Mock backend(nullptr, clock);
    // The list is built in full before the first turn, so both Purchases objects exist from the
    // start; the unique_ptr inside the loop takes over each one and frees it at the end of its
    // turn.
    for (offers_store::Purchases *store : {static_cast<offers_store::Purchases *>(nullptr),
                                           new offers_store::Purchases(s.g(), preset.get(), &backend),
                                           new offers_store::Purchases(s.g(), nullptr, &backend)}) {
        std::unique_ptr<offers_store::Purchases> owned(store);
        SCOPED_TRACE(store ? "a plugin without a store" : "no store at all");
        EXPECT_FALSE(store && store->ready());
        const Dict got = offers::buy(s.g(), "pack", store);
        EXPECT_EQ(json::text(got, "message"), "Purchases are not available on this device.");
        if (store)
            store->deliver_pending();
    }
    EXPECT_TRUE(s.mails().empty());
    EXPECT_EQ(offers::bought(s.g().state(), "pack"), 0);
    EXPECT_TRUE(json::flag(offers::buy(s.g(), "gift"), "ok")) << "free packs need no store";
}

TEST(OfferStore, APaidOrderDeliversOnceThenIsConsumedAndAcknowledged) {
    StorePhone p;
    ASSERT_TRUE(p.purchases->ready());
    const Dict started = offers::buy(p.s.g(), "pack", p.purchases.get());
    EXPECT_TRUE(json::flag(started, "ok"));
    EXPECT_TRUE(json::flag(started, "pending"));
    EXPECT_EQ(p.packs_mailed(), 0) << "starting a purchase delivers nothing";
    EXPECT_EQ(p.s.f->rec.changed, 0);
    // The store is given a hash of the account, never the account name itself.
    EXPECT_EQ(p.shop.accounts(), std::vector<std::string>{digest::sha256_hex("alice")});

    p.frames();
    EXPECT_EQ(p.packs_mailed(), 1);
    // The pack's 5 mileage arrives as a separate mail after the pack.
    EXPECT_EQ(p.s.mails().back(), "Ember Keys: ember_key 5");
    // The order id is kept in the offer state as a token, which marks this order as delivered.
    EXPECT_EQ(p.s.tokens(), std::vector<std::string>{"iap:order-1"});
    EXPECT_TRUE(p.consumed("order-1"));
    EXPECT_TRUE(p.shop.pending().empty()) << "acknowledged once consumed";
    // Two mails but one change notice, since the whole delivery is announced once.
    EXPECT_EQ(p.s.f->rec.changed, 1);

    p.start();
    p.frames();
    EXPECT_EQ(p.packs_mailed(), 1) << "nothing is left to walk";
}

TEST(OfferStore, ForgedConsumedAndUnknownTokensDeliverNothing) {
    StorePhone p;
    struct Row {
        const char *what;
        std::string token;
    };
    // Order 7 was delivered and consumed on another install.
    const std::string delivered = p.shop.token_for("order-7", PACK_SKU, "alice");
    // Talks to the backend directly and not through Purchases, so the server knows the order as
    // consumed while this game has no trace of it. The replies are ignored because the assertion
    // below reads the result from the server.
    p.backend.op("call", Dict{{"name", "verifyPurchase"}, {"data", Dict{{"token", delivered}}}},
                 [](const Dict &) {});
    p.backend.op("call", Dict{{"name", "consumePurchase"}, {"data", Dict{{"order_id", "order-7"}}}},
                 [](const Dict &) {});
    ASSERT_TRUE(p.consumed("order-7"));
    // Bob's token is genuine but belongs to another account than the one signed in, and the last
    // one is genuine but used up.
    const Row rows[] = {
        {"forged", p.shop.forged_for("order-8", PACK_SKU, "alice")},
        {"another account's", p.shop.token_for("order-9", PACK_SKU, "bob")},
        {"not a token", "junk"},
        {"consumed", delivered},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        p.purchases->deliver(store::Purchase{PACK_SKU, r.token});
        p.frames();
        EXPECT_EQ(p.packs_mailed(), 0);
        EXPECT_EQ(offers::bought(p.s.g().state(), "pack"), 0);
    }
}

TEST(OfferStore, APurchaseWhoseSaveFailedArrivesOnceAtTheNextStartEvenAfterItsWindow) {
    StorePhone p;
    ASSERT_TRUE(json::flag(offers::buy(p.s.g(), "pack", p.purchases.get()), "ok"));
    // Saves start failing after the purchase was begun and before the first poll, so it is the
    // delivery itself that cannot be saved.
    p.s.fail_saves();
    p.frames();
    EXPECT_EQ(p.packs_mailed(), 0);
    EXPECT_FALSE(p.consumed("order-1")) << "an unsaved delivery stays unconsumed";
    EXPECT_EQ(p.shop.pending().size(), 1u);
    EXPECT_EQ(p.s.f->rec.events.back(), "The purchase could not be saved. It will be delivered again.");

    p.s.mend_saves();
    // Two days on, the 24-hour window is long over. A paid order must still arrive, so delivery
    // may not depend on the offer being on sale.
    p.s.at(MONDAY + 2 * DAY);
    ASSERT_FALSE(offers::active(p.s.g(), p.s.offer("pack"))) << "the pack's window has closed";
    p.start();
    // start() has already asked for the pending orders. Asking again before any answer was polled
    // puts the same order on its way twice, and it must still be mailed once.
    p.purchases->deliver_pending();
    p.frames();
    EXPECT_EQ(p.packs_mailed(), 1) << "delivered exactly once";
    EXPECT_TRUE(p.consumed("order-1"));
    EXPECT_TRUE(p.shop.pending().empty());
    p.start();
    p.frames();
    EXPECT_EQ(p.packs_mailed(), 1);
}

TEST(OfferStore, ASignedOutOrCancelledPurchaseDeliversNothing) {
    StorePhone p;
    p.backend.sign_out();
    EXPECT_EQ(json::text(offers::buy(p.s.g(), "pack", p.purchases.get()), "message"),
              "Sign in to make purchases.");
    // The refusal comes before the store is opened, so the player is not asked to pay while signed
    // out.
    EXPECT_EQ(p.plugin->call_count("storePurchase"), 0);

    p.backend.sign_in(true, true);
    // Empties the record, so that the check at the end sees just what the cancelled purchase adds.
    p.s.f->rec = {};
    p.shop.fail_next("cancelled");
    // Starting the purchase succeeds; that it was cancelled is only learned from the store's later
    // answer.
    EXPECT_TRUE(json::flag(offers::buy(p.s.g(), "pack", p.purchases.get()), "ok"));
    p.frames();
    EXPECT_EQ(p.packs_mailed(), 0);
    EXPECT_TRUE(p.s.f->rec.events.empty()) << "backing out of the store is no error";
}
