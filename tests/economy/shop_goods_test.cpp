/*
 * Exercises shop_goods claims through a full GameState with a controlled clock, a file system that
 * can be made to fail, and an analytics recorder. A claim goes in by good id and comes back as a
 * message, and the tests then read the wallets, the candle counts and the "shop_goods" record in
 * the state to see what it did. They cover the daily limit, the payouts, the rollback after a
 * failed save and the check of a saved record.
 */
#include "shop/shop_goods.h"

#include "shop/dungeon_keys.h"
#include "support/analytics_recorder.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

using test_support::GameFixture;
using Op = FaultyFileSystem::Op;

namespace {

// The fixture member comes before the game and the recorder, so it is built first and destroyed
// last, after the game that was made from it.
struct ShopGame {
    ShopGame() {
        game = f.make();
        // With asynchronous saves off, a save failure shows up in the message of the same claim
        // that caused it.
        game->set_async_transaction_saves(false);
        game->new_game("female", "class_muhurcu");
        f.rec = {};
        // The recorder is attached after new_game, so events from creating the character stay out
        // of the lists the tests compare.
        analytics.attach(*game);
    }
    std::string claim(std::string_view id) { return json::text(shop_goods::claim(*game, id), "message"); }
    GameFixture f;
    std::unique_ptr<GameState> game;
    test_support::AnalyticsRecorder analytics;
};

} // namespace

TEST(ShopGoods, QuillLimitResetsWithTheUtcDay) {
    ShopGame g;
    // Just before midnight UTC, so the next claim after the limit lands on the next day.
    const double midnight = double(g.game->services().server_clock->today() + 1) * 86'400.0;
    // Ten seconds before midnight; the 20-second advance further down lands ten seconds into the
    // next day.
    g.f.clock.set_unix_ms((midnight - 10.0) * 1000.0);
    const int64_t held = dungeon_keys::count(g.game->state(), "glow");
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g.claim("quill"), "+1 Ash Candle");
        EXPECT_EQ(shop_goods::used(g.game->state(), "quill", shop_goods::today(*g.game)), i);
    }
    EXPECT_EQ(dungeon_keys::count(g.game->state(), "glow"), held + 3);
    // A refused claim has to leave the whole state equal to this copy, not just the candle count.
    const Dict before = g.game->state();
    EXPECT_EQ(g.claim("quill"), "No more today.");
    EXPECT_EQ(g.game->state(), before);
    EXPECT_EQ(g.claim("violet"), "+1 Rift Candle") << "each good counts on its own";

    g.f.clock.advance_seconds(20.0);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(g.claim("quill"), "+1 Ash Candle") << i;
    EXPECT_EQ(g.claim("quill"), "No more today.");
    const Dict &goods = json::rec(g.game->state(), "shop_goods");
    EXPECT_EQ(json::whole(goods, "day"), shop_goods::today(*g.game));
    // The size is 1 because only quill was claimed today; violet's counter from yesterday would
    // make it 2.
    EXPECT_EQ(json::rec(goods, "used").size(), 1u) << "yesterday's counters are gone";
}

TEST(ShopGoods, WalletAndCandleGoodsPay) {
    ShopGame g;
    struct Row {
        const char *id;
        const char *message;
        const char *wallet;
        int64_t gained;
    };
    const Row rows[] = {
        {"diamond", "+250 Diamonds", "diamond", 250},
        {"jade", "+30 Hollow Jade", "hollow_jade", 30},
        {"verdigris", "+1 Grove Candle", "grove_ticket", 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        // The gain is measured against the balance just before the claim, so starting balances do
        // not matter.
        const int64_t held = json::whole(json::rec(g.game->state(), "wallets"), row.wallet);
        EXPECT_EQ(g.claim(row.id), row.message);
        EXPECT_EQ(json::whole(json::rec(g.game->state(), "wallets"), row.wallet), held + row.gained);
    }
    EXPECT_EQ(g.analytics.events, std::vector<std::string>{"earn diamond 250 shop_goods"})
        << "only diamonds are earns";
    EXPECT_EQ(g.claim("gems"), "Unknown reward.");
    EXPECT_EQ(shop_goods::daily("diamond"), 10);
    EXPECT_EQ(shop_goods::daily("verdigris"), 2);
    // An unknown id still gets a daily limit of 10, so daily() cannot be used to tell whether a
    // good exists; claim() is what refuses it.
    EXPECT_EQ(shop_goods::daily("gems"), 10);

    // A claim at the cap still reports its gain, but the balance stays where it is.
    json::rec_mut(g.game->state(), "wallets")["grove_ticket"] = GameState::CURRENCY_CAP;
    EXPECT_EQ(g.claim("verdigris"), "+1 Grove Candle");
    EXPECT_EQ(json::whole(json::rec(g.game->state(), "wallets"), "grove_ticket"), GameState::CURRENCY_CAP);
}

TEST(ShopGoods, FailedSaveRestoresAndSendsNothing) {
    ShopGame g;
    const Dict before = g.game->state();
    const std::string tmp = g.game->save_path() + ".tmp";
    // The failure hits the rename of the temporary file, so the claim has to undo its change in
    // memory and also remove that file.
    g.f.faulty.fail_on(Op::Rename, tmp);
    EXPECT_EQ(g.claim("diamond"), "The reward could not be saved.");
    EXPECT_EQ(g.game->state(), before);
    EXPECT_FALSE(g.f.disk.exists(tmp));
    EXPECT_TRUE(g.analytics.events.empty());
    g.f.faulty.clear();
    EXPECT_EQ(g.claim("diamond"), "+250 Diamonds");
    EXPECT_EQ(shop_goods::used(g.game->state(), "diamond", shop_goods::today(*g.game)), 1)
        << "the failed claim was not counted";
}

TEST(ShopGoods, SavedStateCheck) {
    struct Row {
        const char *name;
        Value goods;
        bool ok;
    };
    const Row rows[] = {
        {"a claim record", Dict{{"version", 1}, {"day", 3}, {"used", Dict{{"quill", 2}}}}, true},
        {"version 2", Dict{{"version", 2}, {"used", Dict{}}}, false},
        {"used as a list", Dict{{"version", 1}, {"used", List{}}}, false},
        {"not a record", Value(3), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SaveCheck check;
        EXPECT_EQ(shop_goods::valid(Dict{{"shop_goods", row.goods}}, check), row.ok) << check.reason;
    }
    SaveCheck check;
    // A save that has no shop_goods record at all is valid.
    EXPECT_TRUE(shop_goods::valid(Dict{}, check));
}
