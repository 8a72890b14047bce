// The runes window's texts and rules that need no window: percents and effect lines, number texts,
// band colours, the bag's ready badge, a runeword's missing tiles, the draw buttons' names, and the
// bulk runner's single save, its refusals and its failed save.

#include "progression/rune_fixture.h"
#include "screens/relics/runes_ui_text.h"

#include <gtest/gtest.h>

namespace {

using namespace rune_test;
using runes::Effect;

// Compares the text helpers with tables of exact strings, then runs the bulk runner on a game
// whose disk writes can be counted and made to fail. RuneGame supplies a small catalogue with
// runes such as "a", "b" and "g", whose prices the cases rely on. The runner tests start from
// Tempering, which saves its bag once, so they measure differences in the write count and not
// totals. Effects name their stat by index, which this lookup finds from the key; an unknown key
// gives the table's size, one past the last valid index.
size_t stat(std::string_view key) {
    for (size_t i = 0; i < runes::STAT_KEYS.size(); ++i)
        if (runes::STAT_KEYS[i] == key)
            return i;
    return runes::STAT_KEYS.size();
}

TEST(RuneTexts, PercentsRoundToOneDecimalAndDropAWholeOne) {
    // The plain text takes the absolute value and the signed one adds sign and percent: -1.26
    // rounds to 1.3 and reads "-1.3%". 7.04 rounds to 7.0 and loses its decimal, and zero takes a
    // plus.
    struct Case {
        double v;
        const char *plain, *sign;
    } cases[] = {
        {12.0, "12", "+12%"},    {12.5, "12.5", "+12.5%"}, {0.0, "0", "+0%"},
        {-1.26, "1.3", "-1.3%"}, {7.04, "7", "+7%"},       {3.0, "3", "+3%"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(runes_ui::pct(std::fabs(c.v)), c.plain);
        EXPECT_EQ(runes_ui::signed_pct(c.v), c.sign);
    }
}

TEST(RuneTexts, DescribeNamesEveryStatAndScalesTheValues) {
    const std::vector<Effect> fx{{stat("attack"), 10}, {stat("mana_regen"), 2.5}, {stat("crit_damage"), -4}};
    EXPECT_EQ(runes_ui::describe(fx), "ATK +10%  ·  Mana Rec. +2.5%  ·  CRIT DMG -4%");
    // The factor applies before rounding: 2.5 × 1.5 = 3.75 shows as 3.8, and a negative value
    // keeps its sign.
    EXPECT_EQ(runes_ui::describe(fx, 1.5), "ATK +15%  ·  Mana Rec. +3.8%  ·  CRIT DMG -6%");
    EXPECT_EQ(runes_ui::describe({}), "");
    EXPECT_EQ(runes_ui::stat_name("hp_regen"), "HP Rec.");
    // A key without a display name comes back unchanged.
    EXPECT_EQ(runes_ui::stat_name("luck"), "luck");
}

TEST(RuneTexts, NumbersAreGroupedBelowAHundredThousandAndShortFromThere) {
    EXPECT_EQ(runes_ui::_num(99'999), "99,999");
    EXPECT_EQ(runes_ui::_num(100'000), "100K");
    // The short form does not round the half up: 1.25 million reads 1.2M.
    EXPECT_EQ(runes_ui::_num(1'250'000), "1.2M");
}

TEST(RuneTexts, BandsAndWordBandsComeFromTheCatalogue) {
    RuneGame g;
    const runes::Content &c = g.doc();
    EXPECT_EQ(runes_ui::band_color(c, "mid"), "#55aa77");
    // This catalogue gives "legendary" no colour, so the fallback is returned.
    EXPECT_EQ(runes_ui::band_color(c, "legendary"), runes_ui::NO_BAND_COLOR);
    // The highest tier of the recipe names the band, wherever it stands in it.
    EXPECT_EQ(runes_ui::_word_band(c, *c.word("bcde")), "mid");
    EXPECT_EQ(runes_ui::_word_band(c, *c.word("ab")), "low");
    // A recipe whose runes are all unknown has no band, and the lookup must survive that.
    EXPECT_EQ(runes_ui::_word_band(c, runes::Word{"x", "X", {"nope"}, {}}), "");
}

TEST(RuneTexts, TheBagBadgeIsGoldOnlyWhenTemperingOrCombiningIsAffordable) {
    // "b" tempers from level 0 for no copy and 10 salt and combines 3 copies for 6 salt; "g" is the
    // last tier, tempers for far more salt than it holds and transmutes 2 copies for 50.
    RuneGame g;
    // Each limit is tested alone: one copy cannot combine, so 10 against 9 salt decides tempering,
    // while 6 salt for three copies pays for combining but not for tempering. The last case could
    // pay for a transmute and must still stay plain.
    struct Case {
        const char *what, *rune;
        int64_t count, level, salt;
        bool gold;
    } cases[] = {
        {"never held", "b", 0, 0, 1'000'000, false},
        {"one copy tempers", "b", 1, 0, 10, true},
        {"one salt short of tempering", "b", 1, 0, 9, false},
        {"combine affordable", "b", 3, 0, 6, true},
        {"one salt short of both", "b", 3, 0, 5, false},
        {"top level, too few to combine", "b", 1, 10, 1'000'000, false},
        {"enough to transmute only", "g", 2, 0, 50, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        g.have(Dict{{k.rune, k.count}}, {}, Dict{{"salt", k.salt}, {"mastery", Dict{{k.rune, k.level}}}});
        EXPECT_EQ(runes_ui::ready(g.doc(), g.record(), k.rune), k.gold);
    }
}

TEST(RuneTexts, EachMissingIdMarksTheFirstUnmarkedPositionOfItsRune) {
    // Repeated ids use up positions from the left: for a, b, a with a and b missing, the first two
    // are marked and the last a counts as owned. An id outside the recipe marks nothing.
    struct Case {
        std::vector<std::string> recipe;
        List missing;
        std::vector<bool> tiles;
    } cases[] = {
        {{"a", "a"}, List{"a"}, {true, false}},
        {{"a", "a"}, List{"a", "a"}, {true, true}},
        {{"a", "b", "a"}, List{"a", "b"}, {true, true, false}},
        {{"b", "c"}, List{}, {false, false}},
        {{"b"}, List{"z"}, {false}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(runes_ui::missing_tiles(c.recipe, c.missing), c.tiles);
}

TEST(RuneTexts, TheRecipeAAWithOneOwnedShowsItsFirstTileMissing) {
    RuneGame g;
    g.have(Dict{{"a", 1}});
    // Feeds the rules' own missing list to the tiles, so the two must agree on its form: one of
    // two is owned, one "a" is missing, and it falls on the first tile.
    const Dict progress = runes::recipe_progress(g.g(), "aa");
    EXPECT_EQ(json::whole(progress, "owned"), 1);
    EXPECT_EQ(runes_ui::missing_tiles(g.doc().word("aa")->runes, json::list(progress, "missing")),
              (std::vector<bool>{true, false}));
}

TEST(RuneTexts, DrawButtonsAreNamedByFundingAndCount) {
    EXPECT_EQ(runes_ui::summon_name("diamond", 10), "RuneSummon_diamond_10");
    EXPECT_EQ(runes_ui::summon_name("free", 3), "RuneSummon_free_3");
    EXPECT_EQ(runes_ui::summon_text("×30", 300), "×30 · 300");
}

// A bag holding exactly what `steps` temperings of "a" cost.
struct Tempering : RuneGame {
    // Sums the prices of levels 0 to steps - 1, so the step after them cannot be paid; zero steps
    // leaves no copies and no salt. The closing save puts this bag on disk before a test starts
    // counting writes.
    explicit Tempering(int64_t steps) {
        int64_t copies = 0, salt = 0;
        for (int64_t level = 0; level < steps; ++level) {
            const runes::Cost cost = runes::temper_cost(doc(), "a", level);
            copies += cost.copies;
            salt += cost.salt;
        }
        have(Dict{{"a", copies}}, {}, Dict{{"salt", salt}});
        g().save_game();
    }
    // The runner calls the lambda once for each step, and a refusal ends the run.
    Dict all() {
        return runes_ui::_many(g(), runes_ui::BULK_ALL, [this] { return g().rune_temper("a"); });
    }
    // Counts since the game was made, so callers subtract an earlier reading.
    int writes() const { return economy.f->faulty.calls(Op::Write); }
};

TEST(RuneBulkRunner, AllTempersAsFarAsItCanAndSavesOnce) {
    // One save may take several disk writes, so a run of a single step measures that number first.
    // Seven steps must then write just as often.
    Tempering one(1);
    const int before_one = one.writes();
    runes_ui::_many(one.g(), 1, [&] { return one.g().rune_temper("a"); });
    const int one_save = one.writes() - before_one;
    ASSERT_GT(one_save, 0);

    Tempering t(7);
    const int before = t.writes();
    const Dict r = t.all();
    EXPECT_TRUE(json::flag(r, "ok"));
    // The message is that of the last step with the number of steps added.
    EXPECT_EQ(said(r), "Rune a tempered to 7. ×7");
    EXPECT_EQ(runes::mastery(t.record(), "a"), 7);
    EXPECT_EQ(t.writes() - before, one_save);
    EXPECT_TRUE(t.g().auto_save_enabled());
}

TEST(RuneBulkRunner, AFirstRefusalIsShownAndSavesNothing) {
    // With nothing in the bag the very first step is refused, so the refusal itself is the result
    // and the state must compare equal.
    Tempering t(0);
    const Dict before = t.g().state();
    const int writes = t.writes();
    const Dict r = t.all();
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_FALSE(said(r).empty());
    EXPECT_EQ(t.writes(), writes);
    EXPECT_EQ(t.g().state(), before);
    EXPECT_TRUE(t.g().auto_save_enabled());
}

TEST(RuneBulkRunner, AFailedFinalSaveLeavesTheBagAndSaltAsTheyWere) {
    Tempering t(7);
    const Dict bag = t.bag();
    const int64_t salt = runes::salt(t.record());
    // Armed only after the constructor's own save, which would otherwise have met the failure
    // instead of the runner.
    t.fail_next_save();
    const Dict r = t.all();
    EXPECT_FALSE(json::flag(r, "ok"));
    EXPECT_EQ(said(r), runes::SAVE_FAILED);
    // All seven steps had succeeded in memory before the save failed, so the bag, the salt and the
    // mastery must all be rolled back together.
    EXPECT_EQ(t.bag(), bag);
    EXPECT_EQ(runes::salt(t.record()), salt);
    EXPECT_EQ(runes::mastery(t.record(), "a"), 0);
    // Auto-save must be on again after a failure too, as it is after success and refusal.
    EXPECT_TRUE(t.g().auto_save_enabled());
}

} // namespace
