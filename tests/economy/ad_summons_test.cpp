// Advert summons: three free draws a day per pool on the server clock's days, the cooldowns that run
// on across midnight, the refusal texts, a refused draw that counts nothing, and the saved record's
// check.

#include "companions/familiars.h"
#include "game/content_db.h"
#include "progression/familiars_fixture.h"
#include "shop/ad_items.h"
#include "shop/ad_summons.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

namespace {

using familiars_test::FamiliarsGame;

// Handed to ad_summons::family as the draw itself. The allowance and the watch count are kept by
// that caller, so calling this directly would count nothing there.
Dict ad_free_draw(GameState &game) {
    return familiars::summon(game, 1, true);
}

// Starts a hero for the gear and relic draws, which need no draw callback. f is declared before
// game so that it outlives the game made from it.
struct FreeGear : ::testing::Test {
    test_support::GameFixture f;
    std::unique_ptr<GameState> game;
    FreeGear() {
        f.services.development = true;
        game = f.make(std::make_shared<ContentDB>(f.pack));
        game->set_async_transaction_saves(false);
        game->new_game("female", "class_muhurcu");
        game->state()["highest_stage"] = 200;
    }
    int64_t now() const { return ad_summons::now(*game); }
};

} // namespace

TEST(AdSummons, CountsRestartEachServerDayWhileCooldownsRunOn) {
    const int64_t day = 20000;
    // Day 20001 begins at 20001 * 86400 = 1728086400, so this is 1728086100, still in day 20000.
    const int64_t five_to_midnight = (day + 1) * 86400 - 300;
    // The counts are draws used, not draws left: with three a day, skill 3 leaves 0, relic 2
    // leaves 1 and rune 1 leaves 2. Both cooldowns end 600 seconds after the first reading, which
    // is 300 seconds into the next day.
    const Dict stored{{"version", 1},
                      {"day", day},
                      {"skill", 3},
                      {"gear", Dict{{"weapon", 3}}},
                      {"fam", Dict{{"relic", 2}, {"rune", 1}}},
                      {"next", Dict{{"relic", five_to_midnight + 600}, {"weapon", five_to_midnight + 600}}}};
    const Dict state{{"ad_summons", stored}};
    EXPECT_EQ(ad_summons::gear_left(state, "weapon", five_to_midnight), 0);
    EXPECT_EQ(ad_summons::gear_left(state, "accessory", five_to_midnight), 3) << "per category";
    EXPECT_EQ(ad_summons::skill_left(state, five_to_midnight), 0);
    EXPECT_EQ(ad_summons::family_left(state, "relic", five_to_midnight), 1);
    EXPECT_EQ(ad_summons::rune_left(state, five_to_midnight), 2);

    // The first second of day 20001 already belongs to the new day. The stored day 20000 no longer
    // matches, so the used counts are ignored, while the cooldown ends are absolute times and
    // still leave 300 seconds.
    const int64_t midnight = (day + 1) * 86400;
    EXPECT_EQ(ad_summons::gear_left(state, "weapon", midnight), 3);
    EXPECT_EQ(ad_summons::skill_left(state, midnight), 3);
    EXPECT_EQ(ad_summons::family_left(state, "relic", midnight), 3);
    EXPECT_EQ(ad_summons::gear_wait(state, "weapon", midnight), 300);
    EXPECT_EQ(ad_summons::family_wait(state, "relic", midnight), 300);
    EXPECT_EQ(ad_summons::family_wait(state, "spirit", midnight), 0) << "spirits never wait";

    // A record without family counts reads as none today.
    Dict bare = stored;
    bare.erase("fam");
    EXPECT_EQ(ad_summons::family_left(Dict{{"ad_summons", bare}}, "relic", five_to_midnight), 3);
    EXPECT_EQ(ad_summons::family_left(Dict{}, "spirit", five_to_midnight), 3);
}

// The caller asks rune_ready and then records the use with mark_rune, which writes the count and
// the cooldown into the state it is given.
TEST(AdSummons, RuneOfferingsCountInPlaceWithTheirCooldown) {
    Dict state;
    const int64_t t = 20000 * 86400 + 100;
    EXPECT_TRUE(ad_summons::rune_ready(state, t));
    ad_summons::mark_rune(state, t);
    EXPECT_EQ(ad_summons::rune_left(state, t), 2);
    EXPECT_EQ(ad_summons::rune_wait(state, t + 1), ad_summons::RUNE_COOLDOWN - 1);
    // Two offerings are left at this point, so the refusal comes from the cooldown alone; it ends
    // at exactly t + RUNE_COOLDOWN, not a second later.
    EXPECT_FALSE(ad_summons::rune_ready(state, t + 1));
    EXPECT_TRUE(ad_summons::rune_ready(state, t + ad_summons::RUNE_COOLDOWN));
    EXPECT_EQ(ad_items::watched(state), 0) << "the advert service counts the rune watch";
}

// family_left runs 2, 1, 0 while the watches run 1, 2, 3. The stored draw count of 3 at the end
// shows that the fourth call was refused without making a draw.
TEST(AdSummons, ThreeFreeDrawsADayThenTheFavoursAreSpent) {
    FamiliarsGame f;
    auto game = f.make();
    const int64_t diamonds = familiars_test::diamonds(*game);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Dict result = ad_summons::family(*game, "familiar", ad_free_draw);
        ASSERT_TRUE(json::flag(result, "ok")) << json::text(result, "message");
        EXPECT_EQ(json::list(result, "got").size(), 1u);
        EXPECT_EQ(ad_summons::family_left(*game, "familiar"), 2 - i);
        EXPECT_EQ(ad_items::watched(game->state()), i + 1) << "each success counts one watch";
    }
    EXPECT_EQ(familiars_test::diamonds(*game), diamonds) << "free";
    const Dict spent = ad_summons::family(*game, "familiar", ad_free_draw);
    EXPECT_FALSE(json::flag(spent, "ok"));
    EXPECT_EQ(json::text(spent, "message"), "Cindra's favours are spent for today.");
    EXPECT_EQ(json::whole(familiars_test::stored(*game), "draws"), 3);
    EXPECT_EQ(ad_items::watched(game->state()), 3);
}

// The count and the watch are kept only if the callback reports ok and the save goes through; a
// failure at either step leaves the state as it was, without even an empty record.
TEST(AdSummons, ARefusedOrUnsavedDrawCountsNothing) {
    FamiliarsGame f;
    auto game = f.make();
    const Dict refused =
        ad_summons::family(*game, "familiar", [](GameState &g) { return g.result(false, "No draw."); });
    EXPECT_EQ(json::text(refused, "message"), "No draw.");
    EXPECT_EQ(ad_summons::family_left(*game, "familiar"), 3);
    EXPECT_FALSE(game->state().contains(ad_summons::KEY));
    EXPECT_EQ(ad_items::watched(game->state()), 0);

    // Here the callback succeeds and the save fails, so the drawn familiar has to be taken back
    // along with the count.
    f.fail_next_save();
    const Dict unsaved = ad_summons::family(*game, "familiar", ad_free_draw);
    EXPECT_FALSE(json::flag(unsaved, "ok"));
    EXPECT_EQ(ad_summons::family_left(*game, "familiar"), 3);
    EXPECT_FALSE(game->state().contains(familiars::KEY)) << "no copy kept either";

    // An unknown name and a known family called without a draw callback are refused with different
    // texts.
    const struct {
        const char *family;
        const char *message;
    } unknown[] = {{"dragon", "Unknown summon."}, {"spirit", "Not available yet."}};
    for (const auto &row : unknown) {
        SCOPED_TRACE(row.family);
        EXPECT_EQ(json::text(ad_summons::family(*game, row.family), "message"), row.message);
    }
    EXPECT_EQ(json::text(ad_summons::skill(*game, {}), "message"), "Not available yet.");
}

// The record of the first free draws keeps a day and a used count per family. Familiar has 2 used
// today, leaving 1; spirit has 3 used yesterday, which no longer count, leaving 3.
TEST(AdSummons, ARecordOfTheFirstFreeDrawsKeepsTodaysCounts) {
    FamiliarsGame f;
    auto game = f.make();
    const int64_t today = ad_summons::now(*game) / 86400;
    json::rec_mut(game->state(), ad_summons::KEY)["family"] = Dict{
        {"familiar", Dict{{"day", today}, {"used", 2}}}, {"spirit", Dict{{"day", today - 1}, {"used", 3}}}};
    EXPECT_EQ(ad_summons::family_left(*game, "familiar"), 1);
    EXPECT_EQ(ad_summons::family_left(*game, "spirit"), 3);
    // A successful draw writes the counts in the newer shape and drops the family key. The earlier
    // uses must be carried over, 2 + 1 = 3 leaving 0, or the change of shape would hand out extra
    // draws.
    ASSERT_TRUE(json::flag(ad_summons::family(*game, "familiar", ad_free_draw), "ok"));
    EXPECT_EQ(ad_summons::family_left(*game, "familiar"), 0);
    EXPECT_FALSE(json::rec(game->state(), ad_summons::KEY).contains("family"));
}

// The clock is moved by hand, and all the steps have to stay within one server day: the count
// would restart at midnight and the last refusal would not come.
TEST_F(FreeGear, ElevenFreeBladesThenTheirCooldownWhileTalismansStayFree) {
    const Dict first = ad_summons::gear(*game, "weapon");
    ASSERT_TRUE(json::flag(first, "ok")) << json::text(first, "message");
    EXPECT_EQ(ad_summons::gear_left(*game, "weapon"), 2);
    EXPECT_EQ(ad_summons::gear_wait(*game, "weapon"), ad_summons::GEAR_COOLDOWN);
    EXPECT_EQ(ad_items::watched(game->state()), 1);

    f.clock.advance_seconds(1);
    const Dict cooling = ad_summons::gear(*game, "weapon");
    EXPECT_FALSE(json::flag(cooling, "ok"));
    EXPECT_EQ(json::text(cooling, "message"), "Her coffer refills in 10 min.");
    EXPECT_EQ(ad_items::watched(game->state()), 1) << "a refusal counts nothing";
    EXPECT_TRUE(json::flag(ad_summons::gear(*game, "accessory"), "ok")) << "the cooldown is per category";

    // Three a day: the third blade after two cooldowns spends the favours.
    for (int i = 0; i < 2; ++i) {
        f.clock.advance_seconds(double(ad_summons::GEAR_COOLDOWN));
        ASSERT_TRUE(json::flag(ad_summons::gear(*game, "weapon"), "ok")) << i;
    }
    // This wait clears the cooldown, so the refusal that follows can only come from the spent
    // allowance.
    f.clock.advance_seconds(double(ad_summons::GEAR_COOLDOWN));
    EXPECT_EQ(json::text(ad_summons::gear(*game, "weapon"), "message"),
              "Cindra's favours are spent for today.");
    EXPECT_EQ(json::text(ad_summons::gear(*game, "mantle"), "message"), "Unknown summon.");
}

// Nine minutes and one second are 541 seconds, shown as 10 minutes; rounding down would promise
// the coffer too early. family_block gives the text of the refusal without trying a draw.
TEST_F(FreeGear, TheRelicCooldownRoundsItsMinutesUp) {
    const int64_t t = now();
    game->state()[ad_summons::KEY] =
        Dict{{"version", 1}, {"day", t / 86400}, {"skill", 0}, {"next", Dict{{"relic", t + 9 * 60 + 1}}}};
    EXPECT_EQ(ad_summons::family_block(*game, "relic"), "Her coffer refills in 10 min.");
    EXPECT_EQ(json::text(ad_summons::family(*game, "relic"), "message"), "Her coffer refills in 10 min.");
    // With no relic entry there is nothing to wait for, and an empty text from family_block means
    // the draw may go ahead.
    game->state()[ad_summons::KEY] = Dict{{"version", 1}, {"day", t / 86400}, {"skill", 0}, {"next", Dict{}}};
    EXPECT_EQ(ad_summons::family_block(*game, "relic"), "");
    const Dict relic = ad_summons::family(*game, "relic");
    ASSERT_TRUE(json::flag(relic, "ok")) << json::text(relic, "message");
    EXPECT_EQ(ad_summons::family_left(*game, "relic"), 2);
    EXPECT_EQ(ad_summons::family_wait(*game, "relic"), ad_summons::RELIC_COOLDOWN);
}

// Missing parts are accepted, since they read as none used, while a part of the wrong type or a
// count below zero is refused. The two helpers work on copies, so good stays the same for every
// row.
TEST(AdSummons, TheRecordCheckBoundsEveryCount) {
    const Dict good{{"version", 1}, {"day", 20000}, {"skill", 1}, {"next", Dict{}}};
    auto with = [&good](const char *key, Value v) {
        Dict d = good;
        d[key] = std::move(v);
        return Value(d);
    };
    auto without = [&good](const char *key) {
        Dict d = good;
        d.erase(key);
        return Value(d);
    };
    struct Row {
        const char *what;
        Value record;
        bool valid;
    };
    const Row rows[] = {
        {"a plain record", good, true},
        {"gear and family counts", with("gear", Dict{{"weapon", 2}}), true},
        {"the first free draws' record", Dict{{"family", Dict{{"familiar", Dict{{"day", 1}, {"used", 1}}}}}},
         true},
        {"not a record", Value(3), false},
        {"no cooldowns yet", without("next"), true},
        {"an empty record", Dict{}, true},
        {"the first draws' families not a record", Dict{{"family", 3}}, false},
        {"cooldowns not a record", with("next", List{}), false},
        {"a text skill count", with("skill", "two"), false},
        {"gear not a record", with("gear", 2), false},
        {"a negative gear count", with("gear", Dict{{"weapon", -1}}), false},
        {"a text family count", with("fam", Dict{{"relic", "x"}}), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        SaveCheck check;
        EXPECT_EQ(ad_summons::valid(Dict{{"ad_summons", row.record}}, check), row.valid) << check.reason;
    }
}
