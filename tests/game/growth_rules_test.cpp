/*
 * Pins the training and level price rules to literal figures and to each other. The checks share
 * one indexing rule: cost(stat, r) is the price of going from rank r to r + 1, and prefix(stat, n)
 * is the total of the first n such prices. quote() is then judged by differences of prefix(), and
 * valid_training() by the caps that cap() reports. Tests that need a ContentDB build their own,
 * from the pack folder or a small fixture root, so none relies on another's state.
 */
#include "game/growth_rules.h"

#include "game/catalogue_stage_curve.h"
#include "game/content_db.h"
#include "game/reference_math.h"
#include "support/content_fixture.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

using growth_rules::cost;
using growth_rules::prefix;

// Relative agreement: the running sums reach 1e31, where one unit in the last place is far above 1.
void expect_near_rel(double actual, double expected, double rel = 1e-9) {
    // The allowed gap is relative plus a floor of 1e-9, which decides for small prices and keeps
    // an expected 0 usable. For 1.2000000476837158 the gap is about 1e-9, still tight enough to
    // tell it from 1.2, which lies 4.8e-8 away.
    EXPECT_NEAR(actual, expected, std::abs(expected) * rel + 1e-9);
}

// The whole count is multiplied by its band's factor, not just the part above the edge, so the
// value jumps: 99 gives 99, but 100 gives 2 × 100 = 200. The factor reaches 6 at 1,000,000.
// Negative input comes back unchanged, and INT64_MAX must not overflow.
TEST(GrowthRules, MainValueRisesAtEachEdge) {
    struct Case {
        int64_t n, value;
    } cases[] = {{0, 0},
                 {1, 1},
                 {99, 99},
                 {100, 200},
                 {999, 1998},
                 {1000, 3000},
                 {10'000, 40'000},
                 {99'999, 399'996},
                 {100'000, 500'000},
                 {1'000'000, 6'000'000},
                 {2'275'000, 13'650'000},
                 {-5, -5},
                 {INT64_MAX, INT64_MAX}};
    for (const auto &c : cases)
        EXPECT_EQ(growth_rules::main_value(c.n), c.value) << c.n;
}

TEST(GrowthRules, CapsGatesAndConstants) {
    EXPECT_EQ(growth_rules::LIMIT, 1'000'000);
    EXPECT_EQ(growth_rules::MAIN_LEVELS, 2'275'000);
    EXPECT_EQ(growth_rules::CRIT_CHANCE_LEVELS, 1000);
    EXPECT_EQ(growth_rules::CRIT_DAMAGE_LEVELS, 10'000);
    EXPECT_EQ(growth_rules::CRIT_CHANCE_GATE, (std::array<int64_t, 2>{8, 5}));
    EXPECT_EQ(growth_rules::CRIT_DAMAGE_GATE, (std::array<int64_t, 2>{12, 10}));
    EXPECT_EQ(growth_rules::DEATH_STRIKE_UNLOCK, 1000);
    int64_t sum = 0;
    for (int64_t p : growth_rules::PRICES)
        sum += p;
    EXPECT_EQ(sum, 12'176);

    PackFileSystem pack(DRAVIK_PACK_DIR);
    ContentDB db(pack);
    ASSERT_TRUE(db.errors.empty()) << db.errors.front();
    ASSERT_TRUE(growth_rules::death_strike_max(&db));
    const int64_t lore_max = *growth_rules::death_strike_max(&db);
    struct Case {
        const char *stat;
        // The second figure is what cap() answers when no ContentDB is passed; only death_strike
        // differs between the two.
        int64_t with_content, without;
    } cases[] = {{"attack", 2'275'000, 2'275'000},
                 {"health", 2'275'000, 2'275'000},
                 {"recovery", 2'275'000, 2'275'000},
                 {"crit_chance", 1000, 1000},
                 {"crit_multiplier", 10'000, 10'000},
                 {"death_strike_chance", 1000, 1000},
                 // Deathblow follows the lore trials, and trains nothing without them.
                 {"death_strike", lore_max, 0},
                 {"level", 999'999, 999'999},
                 {"defense", 1'000'000, 1'000'000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stat);
        EXPECT_EQ(growth_rules::cap(c.stat, &db), c.with_content);
        EXPECT_EQ(growth_rules::cap(c.stat), c.without);
        EXPECT_EQ(growth_rules::source_stat(c.stat),
                  std::string_view(c.stat) != "level" && std::string_view(c.stat) != "defense");
    }
}

// A price is for leaving the given rank, so rank 0 is the first purchase and death_strike_chance
// 999 the last below its cap. An unknown name or a negative rank costs 0, so a price of 0 does not
// prove that the stat exists.
TEST(GrowthRules, PricesAtTheSampleLevels) {
    struct Case {
        const char *stat;
        int64_t rank;
        double price;
    } cases[] = {
        {"attack", 0, 1.00010001},
        {"attack", 9, 46.1001},
        {"health", 99, 5052.0},
        {"recovery", 999, 609'501.0},
        {"attack", 9'999, 249'995'001.0},
        {"attack", 99'999, 6'104'999'950'001.0},
        {"crit_chance", 0, 11.02},
        {"crit_multiplier", 0, 1.000005},
        {"crit_multiplier", 9'999, 50'050'005'000.0},
        {"death_strike", 0, 100.0005},
        {"death_strike_chance", 0, 10.0},
        {"death_strike_chance", 999, 1'000'000'000'009.0},
        {"nothing", 0, 0.0},
        {"attack", -1, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.stat) + " " + std::to_string(c.rank));
        expect_near_rel(cost(c.stat, c.rank), c.price, 1e-12);
    }
    EXPECT_NEAR(cost("crit_chance", 999) / 4.03e8, 1.0, 0.01);
    EXPECT_NEAR(cost("attack", 2'274'999) / 2.11e25, 1.0, 0.01);
    // The single-precision factor: 1.2 as a float from level 70,000.
    expect_near_rel(reference_math::main_factor(70'000), 1.2000000476837158, 1e-15);
}

// A running sum must agree with the prices it adds up, on both sides of every change of factor and
// across the block table's end.
TEST(GrowthRules, RunningSumsAgreeWithThePricesAcrossEveryBlockEdge) {
    const int64_t edges[] = {1,         2,         69'999,    70'000,    70'001,    74'999,    75'000,
                             99'999,    100'000,   195'000,   199'999,   200'000,   999'999,   1'000'000,
                             1'000'001, 1'000'099, 1'000'100, 2'275'000, 2'399'999, 2'400'000, 2'400'001};
    for (int64_t n : edges) {
        SCOPED_TRACE(n);
        // Subtracting two close, huge sums loses digits, hence the loose 1e-5 here against 1e-12
        // for the sum itself. At n = 70,000 the step is the price at rank 69,999, and at 70,001
        // the one at rank 70,000, the first with the new factor.
        expect_near_rel(prefix("attack", n) - prefix("attack", n - 1), cost("attack", n - 1), 1e-5);
        expect_near_rel(prefix("attack", n), reference_math::_main_prefix_walk(n), 1e-12);
    }
    for (const char *stat : {"crit_chance", "crit_multiplier", "death_strike", "death_strike_chance"})
        for (int64_t n : {1, 2, 500, 1000}) {
            SCOPED_TRACE(std::string(stat) + " " + std::to_string(n));
            double sum = 0.0;
            // For n = 1 and 2 the prices are added from rank 0, which fixes the start of the sum.
            // For 500 and 1000 only the last step is tested, such as prefix(499) + cost(499).
            if (n <= 2)
                for (int64_t r = 0; r < n; ++r)
                    sum += cost(stat, r);
            else
                sum = prefix(stat, n - 1) + cost(stat, n - 1);
            expect_near_rel(prefix(stat, n), sum, 1e-12);
        }
    EXPECT_EQ(prefix("attack", 0), 0.0);
    EXPECT_EQ(prefix("attack", -3), 0.0);
}

TEST(GrowthRules, TheBuiltInExperienceCurve) {
    const double first[] = {30, 34,  38,  43,  48,  53,  60,  67,  75, 84,
                            94, 105, 117, 131, 147, 165, 184, 206, 231};
    // Levels count from 1 and ranks from 0, so leaving level L is priced at rank L - 1: level 1
    // costs first[0] = 30.
    for (int64_t level = 1; level <= 19; ++level)
        EXPECT_EQ(cost("level", level - 1), first[level - 1]) << level;
    const double later[] = {259, 284, 308, 334, 359, 386};
    for (int64_t i = 0; i < 6; ++i)
        EXPECT_EQ(cost("level", 19 + i), later[i]) << 20 + i;
    // Leaving level L >= 20 costs 259 + 24(L - 20) + ceil((L - 20)²/4).
    for (int64_t level : {20, 21, 57, 1000, 999'999}) {
        // Adding 3 before the integer division rounds the quarter up. For level 57, d is 37, (1369
        // + 3) / 4 is 343, and the price is 259 + 888 + 343 = 1490.
        const int64_t d = level - 20;
        EXPECT_EQ(cost("level", level - 1), double(259 + 24 * d + (d * d + 3) / 4)) << level;
    }
    for (int64_t n = 0; n <= 40; ++n) {
        int64_t sum = 0;
        // The sum stops before n: quarter_squares(4) is 0 + 1 + 1 + 3 = 5, and quarter_squares(0)
        // is 0.
        for (int64_t j = 0; j < n; ++j)
            sum += (j * j + 3) / 4;
        EXPECT_EQ(growth_rules::quarter_squares(n), sum) << n;
    }
}

TEST(GrowthRules, TheStageCurvePricesLevelsOnceItsDocumentLoaded) {
    PackFileSystem pack(DRAVIK_PACK_DIR);
    ContentDB db(pack);
    ASSERT_TRUE(db.catalogue_levels);
    const catalogue_stage_curve::Curve &curve = catalogue_stage_curve::curve(db);
    // The ranks include the first and last entries of level_xp and one beyond its end, where there
    // is no table entry to read but the price and the running sum must still answer.
    for (int64_t r : {int64_t(0), int64_t(1), int64_t(50), int64_t(curve.level_xp.size()) - 1,
                      int64_t(curve.level_xp.size()) + 10}) {
        EXPECT_EQ(cost("level", r, &db), catalogue_stage_curve::level_cost(curve, r)) << r;
        EXPECT_EQ(prefix("level", r + 1, &db), catalogue_stage_curve::level_prefix(curve, r + 1)) << r;
    }

    // A catalogue without the stage curve falls back to the built-in curve.
    fixture::Root root;
    fixture::minimal_content(root);
    root.write();
    ContentDB plain(root.pack());
    EXPECT_FALSE(plain.catalogue_levels);
    EXPECT_EQ(cost("level", 0, &plain), 30.0);
}

TEST(GrowthRules, TheRetiredDefenseCurve) {
    EXPECT_EQ(prefix("defense", 0), 0.0);
    EXPECT_EQ(prefix("defense", 1), 20.0);
    EXPECT_EQ(prefix("defense", 30), 12'176.0);
    const double after[] = {1063, 1082, 1100, 1120};
    // The sum of PRICES is reached at rank 30, so d = 1 is the first rank past it, with its price
    // read as prefix(31) - prefix(30) = 1063.
    for (int64_t d = 1; d <= 4; ++d)
        EXPECT_EQ(prefix("defense", 30 + d) - prefix("defense", 29 + d), after[d - 1]) << d;
    // Past the largest training cap a rank refunds what that cap does.
    EXPECT_EQ(prefix("defense", 1'000'000'000), prefix("defense", growth_rules::MAIN_LEVELS));
}

// A quote holds the levels bought, their total cost and the rank afterwards. A request of -1 asks
// for as many as budget and cap allow; a positive one is an upper bound, not all or nothing. With
// ten - 0.5 in hand nine levels are bought, since the tenth costs about 46.1.
TEST(GrowthRules, QuoteBuysWhatTheBudgetPaysForInFull) {
    using growth_rules::Quote;
    const double ten = prefix("attack", 10);
    const double all = prefix("attack", growth_rules::MAIN_LEVELS);
    struct Case {
        const char *name;
        const char *stat;
        int64_t rank;
        double budget;
        int64_t request;
        Quote expected;
    } cases[] = {
        {"a budget equal to the total buys it", "attack", 0, ten, 10, {10, ten, 10}},
        {"a coin short buys one less", "attack", 0, ten - 0.5, 10, {9, prefix("attack", 9), 9}},
        {"the request bounds a rich wallet", "attack", 0, 1e300, 100, {100, prefix("attack", 100), 100}},
        {"nothing when the next level is dear", "attack", 5, 1.0, -1, {0, 0.0, 5}},
        {"nothing at the cap", "crit_chance", 1000, 1e300, -1, {0, 0.0, 1000}},
        {"the cap bounds a request",
         "crit_chance",
         995,
         1e300,
         10,
         {5, prefix("crit_chance", 1000) - prefix("crit_chance", 995), 1000}},
        {"MAX over more than two million levels",
         "attack",
         0,
         all,
         -1,
         {growth_rules::MAIN_LEVELS, all, growth_rules::MAIN_LEVELS}},
        {"MAX stops where the money does",
         "health",
         70'000,
         prefix("health", 80'000) - prefix("health", 70'000),
         -1,
         {10'000, prefix("health", 80'000) - prefix("health", 70'000), 80'000}},
        {"levels with experience", "level", 0, 30 + 34 + 38, -1, {3, 102.0, 3}},
        {"a level short of the next", "level", 0, 29, 1, {0, 0.0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Quote> q = growth_rules::quote(c.stat, c.rank, c.budget, c.request);
        ASSERT_TRUE(q);
        EXPECT_EQ(q->count, c.expected.count);
        expect_near_rel(q->cost, c.expected.cost, 1e-12);
        EXPECT_EQ(q->after, c.expected.after);
        // Rounding may move the cost slightly off the expected figure, but not above the budget,
        // so this comparison has no tolerance.
        EXPECT_LE(q->cost, c.budget);
    }
    // These inputs get no quote at all, which differs from a quote for zero levels: crit_chance at
    // its cap of 1000 yields a zero quote, while 1001 yields none. A request of 5 is refused
    // although 1, 10, 100 and -1 are accepted.
    struct Bad {
        const char *stat;
        int64_t rank;
        double budget;
        int64_t request;
    } bad[] = {{"defense", 0, 10, 1},     {"attack", -1, 10, 1},          {"crit_chance", 1001, 10, 1},
               {"attack", 0, -1, 1},      {"attack", 0, std::nan(""), 1}, {"attack", 0, 10, 5},
               {"level", 1'000'000, 1, 1}};
    for (const Bad &b : bad)
        EXPECT_FALSE(growth_rules::quote(b.stat, b.rank, b.budget, b.request))
            << b.stat << " " << b.rank << " " << b.request;
}

// Only attack and health must be present; other trained stats may be left out, but an unknown name
// spoils the record. A rank may be stored as a floating-point number if it is whole, so
// 2,275,000.0 passes and 1.5 does not.
TEST(GrowthRules, ValidTrainingJudgesDeathblowByTheLoreTrialsOnlyWhenTheyLoaded) {
    fixture::Root root;
    fixture::minimal_content(root);
    root.write();
    ContentDB db(root.pack());
    ASSERT_TRUE(db.errors.empty()) << db.errors.front();
    // 100 + (10 + 5) × 3 × 4 / 2.
    ASSERT_EQ(db.death_strike_max, 190);
    fixture::Root bare;
    fixture::minimal_content(bare);
    // Without the lore document the database reports an error yet still judges the other stats.
    // Deathblow then has no upper limit to break, so 191 is accepted, whereas cap() with no
    // content answers 0.
    bare.files.erase("data/progression/morvane_lore_v1.json");
    bare.write();
    ContentDB without(bare.pack());
    EXPECT_FALSE(without.errors.empty());

    struct Case {
        const char *name;
        Value training;
        bool with_lore, without_lore;
    } cases[] = {
        {"the new game's record", Dict{{"attack", 0}, {"health", 0}}, true, true},
        {"every stat at its cap",
         Dict{{"attack", 2'275'000},
              {"health", 2'275'000.0},
              {"recovery", 2'275'000},
              {"crit_chance", 1000},
              {"crit_multiplier", 10'000},
              {"death_strike", 190},
              {"death_strike_chance", 1000}},
         true, true},
        {"Deathblow past the lore trials' highest cap",
         Dict{{"attack", 0}, {"health", 0}, {"death_strike", 191}}, false, true},
        {"a rank past a cap", Dict{{"attack", 2'275'001}, {"health", 0}}, false, false},
        {"a fractional rank", Dict{{"attack", 1.5}, {"health", 0}}, false, false},
        {"a negative rank", Dict{{"attack", -1}, {"health", 0}}, false, false},
        {"a rank as text", Dict{{"attack", "3"}, {"health", 0}}, false, false},
        {"health missing", Dict{{"attack", 0}}, false, false},
        {"an unknown stat", Dict{{"attack", 0}, {"health", 0}, {"defense", 1}}, false, false},
        {"not a record", List{}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(growth_rules::valid_training(c.training, &db), c.with_lore);
        EXPECT_EQ(growth_rules::valid_training(c.training, &without), c.without_lore);
    }
}

} // namespace
