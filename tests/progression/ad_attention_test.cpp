// The attention dots over a game on the shipped content: the free summons behind the shop's tabs,
// the content gates that hide them, the daily goods and advert chests, the new stage packs, and the
// allies' button with the beast lair.

#include "beasts/beasts.h"
#include "events/ad_attention.h"
#include "game/content_db.h"
#include "shop/ad_bonus.h"
#include "shop/ad_summons.h"
#include "shop/offers.h"
#include "shop/shop_goods.h"
#include "support/content_fixture.h"
#include "support/game_content.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

namespace {

// Starts a new game whose daily goods and free summons are all marked as used, then hands one
// thing back at a time and checks which attention dots light. The constructor calls spend_goods
// and spend_free_summons, so a test begins with the shop and allies dots dark and anything that
// lights comes from its own edit. Tests write records straight into the game state and read the
// ad_attention answers right after. Records are dated through the game's own now() and today(), so
// they count as today's. The last test builds its own content, because it needs stage packs
// without a window.
struct Dots : ::testing::Test {
    test_support::GameFixture f;
    std::unique_ptr<GameState> game;
    Dots() {
        game = f.make(std::make_shared<ContentDB>(f.pack));
        // Set before new_game so that it already holds for whatever starting the game saves.
        game->set_async_transaction_saves(false);
        game->new_game("female", "class_muhurcu");
        // Stage 5 is low enough to keep the relic and spirit dots dark even with a draw left; the
        // rows below light them at 10 and 20.
        game->state()["highest_stage"] = 5;
        spend_goods();
        spend_free_summons();
    }
    int64_t now() const { return ad_summons::now(*game); }
    // Every daily good claimed today.
    void spend_goods() {
        // Each good gets its full daily allowance as the used count, read from the goods table
        // itself, so a good added to the table is spent here too.
        Dict used;
        for (const shop_goods::Good &good : shop_goods::GOODS)
            used[good.id] = shop_goods::daily(good.id);
        game->state()[shop_goods::KEY] =
            Dict{{"version", 1}, {"day", shop_goods::today(*game)}, {"used", used}};
    }
    // Every free summon of today used, no cooldowns running.
    void spend_free_summons(Dict next = {}) {
        // The whole record is replaced, so counts changed earlier do not linger. The day is now()
        // in seconds divided by 86400, and the numbers are draws used: 3 leaves none, 2 leaves
        // one.
        game->state()[ad_summons::KEY] = Dict{{"version", 1},
                                              {"day", now() / 86400},
                                              {"skill", 3},
                                              {"gear", Dict{{"weapon", 3}, {"accessory", 3}}},
                                              {"fam", Dict{{"spirit", 3}, {"familiar", 3}, {"relic", 3}}},
                                              {"next", std::move(next)}};
    }
    // A live reference into the state. spend_free_summons assigns a new record under the same key,
    // so fetch this again after calling it instead of keeping the old reference.
    Dict &summons() { return json::rec_mut(game->state(), ad_summons::KEY); }
};

TEST_F(Dots, EachSummonDotFollowsItsFreeDrawsAndGate) {
    EXPECT_FALSE(ad_attention::shop(*game)) << "nothing free";
    EXPECT_FALSE(ad_attention::ally(*game));

    const struct {
        const char *what;
        const char *group;
        const char *kind;
        int64_t highest;
        bool equipment, relic, shop, ally;
    } rows[] = {
        {"a blade", "gear", "weapon", 5, true, false, true, false},
        {"a talisman", "gear", "accessory", 5, true, false, true, false},
        {"a relic behind its gate", "fam", "relic", 5, false, false, false, false},
        {"a relic past its gate", "fam", "relic", 10, false, true, true, false},
        {"a spirit behind its gate", "fam", "spirit", 5, false, false, false, false},
        {"a spirit past its gate", "fam", "spirit", 20, false, false, false, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        // Without this reset the weapon draw handed back in the first row would keep the equipment
        // dot on through the relic and spirit rows.
        spend_free_summons();
        game->state()["highest_stage"] = row.highest;
        json::rec_mut(summons(), row.group)[row.kind] = 2;
        EXPECT_EQ(ad_attention::equipment_tab(*game), row.equipment);
        EXPECT_EQ(ad_attention::relic_tab(*game), row.relic);
        EXPECT_EQ(ad_attention::summon_sub_tab(*game, "relic"), row.relic);
        EXPECT_EQ(ad_attention::summon_sub_tab(*game, "equipment"), row.equipment);
        // Skill draws stay at 3 used in these rows, so the tab's dot can only come from gear or
        // relics.
        EXPECT_EQ(ad_attention::summon_tab(*game), row.equipment || row.relic);
        EXPECT_EQ(ad_attention::shop(*game), row.shop);
        EXPECT_EQ(ad_attention::ally(*game), row.ally);
    }

    // Skill cards have no cooldown; a cooling talisman leaves the blades' dot on.
    spend_free_summons();
    summons()["skill"] = 2;
    EXPECT_TRUE(ad_attention::skill_ready(*game));
    // The next record holds the time each cooldown ends, here 300 seconds ahead for the accessory
    // alone. Both gear kinds then get the same free draws, so the cooldown is the only difference
    // between them.
    spend_free_summons(Dict{{"accessory", now() + 300}});
    json::rec_mut(summons(), "gear")["weapon"] = 1;
    json::rec_mut(summons(), "gear")["accessory"] = 1;
    EXPECT_FALSE(ad_attention::gear_ready(*game, "accessory"));
    EXPECT_TRUE(ad_attention::gear_ready(*game, "weapon"));
    EXPECT_TRUE(ad_attention::equipment_tab(*game));
}

TEST_F(Dots, TheAlliesDotFollowsTheBeastLair) {
    EXPECT_FALSE(ad_attention::ally(*game)) << "no lair before its gate";
    game->state()[std::string(beasts::KEY)] = beasts::empty();
    EXPECT_TRUE(ad_attention::ally(*game)) << "today's free beast shop row";
    // The purchase key ends in the day number, so it uses up today's row only; on day 19675 it
    // reads 1:d19675.
    json::rec_mut(game->state(), beasts::KEY)["bought"] = Dict{{"1:d" + std::to_string(now() / 86400), 1}};
    EXPECT_FALSE(ad_attention::ally(*game));
    EXPECT_FALSE(ad_attention::shop(*game)) << "the lair lights the allies, never the shop";
}

TEST_F(Dots, TheGoodsDotWaitsForAnUnclaimedGoodOrAdvertChest) {
    EXPECT_FALSE(ad_attention::goods_tab(*game));
    // A used count of 0 is below the allowance, and one such good is enough for the dot.
    json::rec_mut(json::rec_mut(game->state(), shop_goods::KEY), "used")["quill"] = 0;
    EXPECT_TRUE(ad_attention::goods_tab(*game));
    // The goods are spent again so that the dot below can only come from the advert chest.
    spend_goods();
    game->state()["ad_bonus"] =
        Dict{{"version", 1}, {"day", ad_bonus::today(*game)}, {"ads", 3}, {"claimed", List{}}, {"x2", 0}};
    EXPECT_TRUE(ad_attention::goods_tab(*game)) << "the first chest is unopened";
    // The claimed list names chests by their advert count: with 3 adverts watched, the entry 3
    // marks that chest as opened.
    json::rec_mut(game->state(), "ad_bonus")["claimed"] = List{3};
    EXPECT_FALSE(ad_attention::goods_tab(*game));
}

TEST_F(Dots, ANewStagePackLightsThePacksDotUntilItsWindowEndsOrItSellsOut) {
    EXPECT_FALSE(ad_attention::packs_tab(*game)) << "no offers record";
    // Read once, so the record's hwm and the opening times in every row are measured from the same
    // moment.
    const int64_t t = now();
    const struct {
        const char *what;
        int64_t opened_ago;
        int64_t bought;
        bool dot;
    } rows[] = {
        {"just opened", 60, 0, true},
        {"opened a day less a second ago", 86399, 0, true},
        {"sold out", 60, 1, false},
        {"its window over", 49 * 3600, 0, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        Dict record{{"version", offers::VERSION},
                    {"revision", 0},
                    {"hwm", t},
                    {"opened", Dict{}},
                    {"bought", Dict{}},
                    {"period", Dict{}},
                    {"tokens", List{}},
                    {"queue", List{}},
                    {"quiz", Dict{}},
                    {"diary_paid", Dict{}},
                    {"first", Dict{}},
                    {"seen", 0},
                    {"gap", 0},
                    {"stuck", Dict{}}};
        record["opened"] = Dict{{"stage_pack_20", t - row.opened_ago}};
        // Written only for the sold-out row; the others keep the empty bought record.
        if (row.bought)
            record["bought"] = Dict{{"stage_pack_20", row.bought}};
        game->state()[std::string(offers::KEY)] = record;
        EXPECT_EQ(ad_attention::packs_tab(*game), row.dot);
        // Goods and summons are still spent, so the shop's dot has only the packs to follow.
        EXPECT_EQ(ad_attention::shop(*game), row.dot);
    }
}

// A stage pack with no window of its own is new for exactly a day after it opened (the shipped packs
// all run a window, which lights the dot through the timed offers while it lasts).
TEST(PacksDot, AStagePackWithoutAWindowIsNewForADayToTheSecond) {
    fixture::Root root;
    test_support::game_content(root);
    Value catalogue = json::parse(std::string(root.files[std::string(offers::PATH)].as_string())).value;
    std::string id;
    // Every stage pack loses its window, which leaves no timed offer of that kind to light the
    // dot. id ends up as the last stage pack in the list.
    for (Value &entry : catalogue.as_object()["offers"].as_array())
        if (json::text(entry.get_object(), "kind") == "stage") {
            entry.as_object().erase("window_hours");
            id = json::text(entry.get_object(), "id");
        }
    ASSERT_FALSE(id.empty());
    root.files[std::string(offers::PATH)] = std::move(catalogue);
    root.write();
    test_support::GameFixture f(nullptr, &root.pack());
    std::unique_ptr<GameState> game = f.make(std::make_shared<const ContentDB>(root.pack()));
    game->set_auto_save_enabled(false);
    game->new_game("female", "class_muhurcu");
    // Guards the premise: a running timed offer would light the dot for another reason than the
    // pack's age.
    ASSERT_TRUE(offers::timed_active(*game).empty());

    // Creates the offers record first, so the edits below work on a complete one.
    offers::ensure(*game);
    Dict &record = json::rec_mut(game->state(), offers::KEY);
    const int64_t hwm = 1'800'000'000;
    record["hwm"] = hwm;
    // Ages count back from hwm: 86399 gives an opening time of 1799913601, still new. An age of
    // exactly PACK_NEW_S is already too old, so the limit is exclusive.
    for (const auto &[ago, dot] :
         {std::pair{int64_t(86399), true}, std::pair{ad_attention::PACK_NEW_S, false}}) {
        SCOPED_TRACE(ago);
        record["opened"] = Dict{{id, hwm - ago}};
        EXPECT_EQ(ad_attention::packs_tab(*game), dot);
    }
}

} // namespace
