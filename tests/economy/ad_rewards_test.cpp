// The advert rewards the boss screens pay: the doubled result and the defeat panel's advert gold,
// their refusals, and a failed save that keeps nothing and reports no success.

#include "economy/ad_bonus.h"
#include "economy/ad_gold.h"
#include "game/content_db.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

namespace {

struct Rewards : ::testing::Test {
    test_support::GameFixture f;
    std::unique_ptr<GameState> game;
    Rewards() {
        f.services.development = true;
        game = f.make(std::make_shared<ContentDB>(f.pack));
        game->new_game("female", "class_muhurcu");
        game->state()["highest_stage"] = 3;
        game->state()["gold"] = 0.0;
    }
    int64_t today() const { return f.server.today(); }
};

TEST_F(Rewards, ADoubleIsPaidThreeTimesADay) {
    const Dict reward{{"gold", 120.0}, {"xp", 7}};
    EXPECT_TRUE(ad_bonus::x2_available(*game, "boss", reward));
    EXPECT_EQ(ad_bonus::x2_caption(game->state(), "boss", reward), "x2");
    for (int i = 0; i < 3; ++i) {
        const Dict paid = ad_bonus::x2_claim(*game, "boss", reward);
        ASSERT_TRUE(json::flag(paid, "ok")) << i;
        EXPECT_EQ(json::list(paid, "rows").size(), 2u);
    }
    EXPECT_DOUBLE_EQ(json::num(game->state(), "gold"), 360.0);
    EXPECT_FALSE(ad_bonus::x2_available(*game, "boss", reward));
    const Dict refused = ad_bonus::x2_claim(*game, "boss", reward);
    EXPECT_EQ(json::text(refused, "message"), "No more doubles today.");
    EXPECT_DOUBLE_EQ(json::num(game->state(), "gold"), 360.0);
}

TEST_F(Rewards, NothingToDoubleAndAnUnknownKindAreRefused) {
    for (const auto &[kind, reward] : {std::pair<const char *, Dict>{"boss", Dict{{"gold", 0.0}}},
                                       std::pair<const char *, Dict>{"arena", Dict{{"gold", 10.0}}}}) {
        SCOPED_TRACE(kind);
        EXPECT_FALSE(ad_bonus::x2_available(*game, kind, reward));
        EXPECT_EQ(json::text(ad_bonus::x2_claim(*game, kind, reward), "message"), "Nothing to double.");
    }
}

TEST_F(Rewards, AFailedSaveKeepsNeitherTheDoubleNorTheAdvertGold) {
    game->set_debug_fail_next_commit(true);
    const Dict doubled = ad_bonus::x2_claim(*game, "boss", Dict{{"gold", 50.0}});
    EXPECT_FALSE(json::flag(doubled, "ok"));
    EXPECT_EQ(json::text(doubled, "message"), "The reward could not be saved.");
    EXPECT_DOUBLE_EQ(json::num(game->state(), "gold"), 0.0);
    EXPECT_EQ(ad_bonus::x2_left(game->state(), today()), 3);

    game->set_debug_fail_next_commit(true);
    const Dict gold = ad_gold::claim_defeat(*game);
    EXPECT_FALSE(json::flag(gold, "ok"));
    EXPECT_EQ(json::text(gold, "message"), "The gold could not be saved.");
    EXPECT_DOUBLE_EQ(json::num(game->state(), "gold"), 0.0);
}

TEST_F(Rewards, TheDefeatGoldFollowsTheStageAndThePill) {
    struct Row {
        const char *what;
        int64_t highest;
        double wait;
        double shown;
        int64_t claimed;
        bool ready;
        const char *message;
    };
    const Row rows[] = {
        {"no stage cleared", 0, 100, 0, 0, false, "Clear a stage first."},
        {"the daily limit reached", 3, 100, 0, ad_gold::DAILY_LIMIT, false, "Daily limit reached."},
        {"the pill far off", 3, 301, 0, 0, false, "The offer has passed."},
        {"the pill due within half its interval", 3, 300, 0, 0, true, ""},
        {"the pill up", 3, 600, 12, 0, true, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        game->state()["gold"] = 0.0;
        game->state()["highest_stage"] = row.highest;
        game->state()["ad_gold"] = Dict{{"version", 1},
                                        {"day", today()},
                                        {"claimed", row.claimed},
                                        {"wait", row.wait},
                                        {"shown", row.shown}};
        EXPECT_EQ(ad_gold::defeat_ready(game->state(), today()), row.ready);
        const double amount = ad_gold::amount(game->state(), *game);
        const Dict claim = ad_gold::claim_defeat(*game);
        EXPECT_EQ(json::flag(claim, "ok"), row.ready);
        if (!row.ready) {
            EXPECT_EQ(json::text(claim, "message"), row.message);
            continue;
        }
        EXPECT_DOUBLE_EQ(json::num(game->state(), "gold"), amount);
        const Dict after = json::rec(game->state(), "ad_gold");
        EXPECT_EQ(json::whole(after, "claimed"), 1);
        EXPECT_DOUBLE_EQ(json::num(after, "wait"), ad_gold::INTERVAL);
        EXPECT_DOUBLE_EQ(json::num(after, "shown"), 0.0);
    }
}

} // namespace
