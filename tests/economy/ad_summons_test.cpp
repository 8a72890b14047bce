// Advert summons: the family's three free draws a day, counted in the save of the draw itself, and
// the saved record's check.

#include "economy/ad_summons.h"
#include "progression/familiars.h"
#include "progression/familiars_fixture.h"

#include <gtest/gtest.h>

namespace {

using familiars_test::FamiliarsGame;

Dict ad_family_of(int64_t day, int64_t used) {
    return Dict{{"family", Dict{{"familiar", Dict{{"day", day}, {"used", used}}}}}};
}

Dict ad_free_draw(GameState &game) {
    return familiars::summon(game, 1, true);
}

} // namespace

TEST(AdSummons, FreeDrawsLeftCountOnlyToday) {
    EXPECT_EQ(ad_summons::family_left(Dict{}, "familiar", 5), 3);
    EXPECT_EQ(ad_summons::family_left(Dict{{"ad_summons", ad_family_of(5, 2)}}, "familiar", 5), 1);
    EXPECT_EQ(ad_summons::family_left(Dict{{"ad_summons", ad_family_of(4, 3)}}, "familiar", 5), 3)
        << "a new day";
    EXPECT_EQ(ad_summons::family_left(Dict{{"ad_summons", ad_family_of(5, 3)}}, "spirit", 5), 3)
        << "another family";
}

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
    }
    EXPECT_EQ(familiars_test::diamonds(*game), diamonds) << "free";
    const Dict spent = ad_summons::family(*game, "familiar", ad_free_draw);
    EXPECT_FALSE(json::flag(spent, "ok"));
    EXPECT_EQ(json::text(spent, "message"), "Cindra's favours are spent for today.");
    EXPECT_EQ(json::whole(familiars_test::stored(*game), "draws"), 3);
}

TEST(AdSummons, ARefusedOrUnsavedDrawCountsNothing) {
    FamiliarsGame f;
    auto game = f.make();
    const Dict refused =
        ad_summons::family(*game, "familiar", [](GameState &g) { return g._result(false, "No draw."); });
    EXPECT_FALSE(json::flag(refused, "ok"));
    EXPECT_EQ(ad_summons::family_left(*game, "familiar"), 3);
    EXPECT_FALSE(game->state().contains(ad_summons::KEY));

    f.fail_next_save();
    const Dict unsaved = ad_summons::family(*game, "familiar", ad_free_draw);
    EXPECT_FALSE(json::flag(unsaved, "ok"));
    EXPECT_EQ(ad_summons::family_left(*game, "familiar"), 3);
    EXPECT_FALSE(game->state().contains(familiars::KEY)) << "no copy kept either";
}

TEST(AdSummons, TheRecordCheckBoundsEveryFamily) {
    struct Row {
        const char *what;
        Value record;
        bool valid;
    };
    const Row rows[] = {
        {"absent families", Dict{}, true},
        {"a counted day", ad_family_of(20000, 3), true},
        {"not a record", Value(3), false},
        {"families not a record", Dict{{"family", List{}}}, false},
        {"an entry not a record", Dict{{"family", Dict{{"familiar", 1}}}}, false},
        {"more uses than a day has", ad_family_of(20000, 4), false},
        {"a negative day", ad_family_of(-1, 0), false},
        {"a fractional use", Dict{{"family", Dict{{"familiar", Dict{{"day", 1}, {"used", 1.5}}}}}}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        SaveCheck check;
        EXPECT_EQ(ad_summons::valid(Dict{{"ad_summons", row.record}}, check), row.valid) << check.reason;
    }
}
