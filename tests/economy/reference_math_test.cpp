/*
 * Pins the numeric rules behind combat damage, upgrade prices, chances and offline time, down to
 * the last bit where single-precision rounding matters. Most tests run a table of inputs and
 * expected results, with rows at the exact edge of a range and rows holding NaN, infinity or
 * 64-bit extremes. Prices are tested as per-level costs, as running sums and as a prefix table
 * that must agree with a slower walk. Large amounts are tested on both sides of EXACT, where
 * whole-number arithmetic gives way to reals. The last test crosses hostile values over most
 * functions and checks only the result ranges.
 */
#include "game/reference_math.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace rm = reference_math;

namespace {

// NaN is unequal even to itself, so a NaN result has to be tested with std::isnan, as the single
// rounding test does.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr int64_t I64_MAX = std::numeric_limits<int64_t>::max();
constexpr int64_t I64_MIN = std::numeric_limits<int64_t>::min();

// Bit-for-bit equality of two reals (EXPECT_EQ on doubles would also accept -0 for 0).
bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// UNAFFORDABLE is one more than WALLET_LIMIT, so a wallet kept within the limit fails a plain
// comparison with it. EXACT is 2^53 - 2, one below COMBAT_CAP, and both are whole numbers that a
// double holds exactly.
TEST(ReferenceMath, ConstantsHoldExactly) {
    EXPECT_EQ(rm::WALLET_LIMIT, 1'000'000'000'000);
    EXPECT_EQ(rm::UNAFFORDABLE, 1'000'000'000'001);
    EXPECT_EQ(rm::FRACTION_SCALE, 100'000'000);
    EXPECT_EQ(rm::EXACT, 9'007'199'254'740'990.0);
    EXPECT_EQ(rm::EXACT, std::ldexp(1.0, 53) - 2.0);
    EXPECT_EQ(rm::COMBAT_CAP, (int64_t{1} << 53) - 1);
    EXPECT_EQ(rm::MAIN_TABLE_TOP, 2'400'000);
}

TEST(ReferenceMath, SingleRoundingSaturatesAtTheOverflowMidpoint) {
    // FLT_MAX is 2^128 - 2^104, so this value lies halfway between it and 2^128. Ties go to even,
    // which here means up to infinity; the double just below still rounds down to FLT_MAX.
    const double midpoint = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    struct Case {
        double in;
        double out;
    };
    // Singles just above 1 are 2^-23 apart, so 1 + 2^-24 is a tie that falls to 1, while 1 + 3 *
    // 2^-24 is a tie that rises to 1 + 2^-22. 1e-50 is below the smallest single and becomes plus
    // zero.
    const Case cases[] = {
        {0.1, 0.10000000149011612},
        {1.2, 1.2000000476837158},
        {-1.2, -1.2000000476837158},
        {1.0 + std::ldexp(1.0, -24), 1.0},                            // tie goes to even
        {1.0 + 3 * std::ldexp(1.0, -24), 1.0 + std::ldexp(1.0, -22)}, // tie goes to even
        {FLT_MAX, FLT_MAX},
        {std::nextafter(midpoint, 0.0), FLT_MAX},
        {-std::nextafter(midpoint, 0.0), -FLT_MAX},
        {midpoint, INF},
        {-midpoint, -INF},
        {1e300, INF},
        {-1e300, -INF},
        {INF, INF},
        {1e-50, 0.0},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(same_bits(rm::f32(c.in), c.out)) << c.in;
    EXPECT_TRUE(std::isnan(rm::f32(NaN)));
}

TEST(ReferenceMath, HalvesRoundToEven) {
    struct Case {
        double in;
        int64_t out;
    };
    // 4503599627370497 is 2^52 + 1, where doubles have no fraction bits left. A shortcut of adding
    // 0.5 and taking the floor would tie to even and give 4503599627370498, so this row guards
    // against it.
    const Case cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-0.5, 0},
        {-1.5, -2},
        {0.49999, 0},
        {0.5, 0},
        {1.5, 2},
        {2.5000001, 3},
        {-2.6, -3},
        {7.0, 7},
        {4503599627370497.0, 4503599627370497},
        // Invalid input is 0; a finite value beyond the whole range saturates.
        {NaN, 0},
        {INF, 0},
        {-INF, 0},
        {1e300, I64_MAX},
        {-1e300, I64_MIN},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rm::round_even(c.in), c.out) << c.in;
}

TEST(ReferenceMath, ChanceTests) {
    // From 100 percent up the roll is not consulted, so even a roll of 500 or NaN is a critical
    // hit.
    EXPECT_TRUE(rm::critical(100, 500));
    EXPECT_TRUE(rm::critical(150, NaN));
    // Below 100 percent the roll must be strictly less than the chance: 50 against 50 fails and
    // 49.9 passes.
    EXPECT_FALSE(rm::critical(50, 50));
    EXPECT_TRUE(rm::critical(50, 49.9));
    EXPECT_FALSE(rm::critical(NaN, 0));
    // An infinite chance is refused as invalid rather than read as more than 100 percent.
    EXPECT_FALSE(rm::critical(INF, 0));

    struct Case {
        double percent;
        double roll;
        bool out;
    };
    // Unlike critical, probability still looks at the roll when the chance is 100: a roll of 100
    // fails against 100 but passes against 101. A negative roll fails although it is below the
    // chance, and a huge finite percentage still counts.
    const Case cases[] = {
        {50, 101, false},  {50, -1, false},  {50, 49.99, true}, {50, 50, false}, {50, 0, true},
        {100, 100, false}, {101, 100, true}, {0, 0, false},     {NaN, 1, false}, {50, NaN, false},
        {INF, 1, false},   {-INF, 1, false}, {1e300, 1, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rm::probability(c.percent, c.roll), c.out) << c.percent << " " << c.roll;
}

TEST(ReferenceMath, MissChances) {
    // The chance is evasion / (accuracy + evasion + level), rounded to a single: 10 / 115 =
    // 0.0869565 here and 50 / 160 = 0.3125 in the next case.
    EXPECT_TRUE(same_bits(rm::miss_probability(100, 10, 5), 0.08695652335882187));
    EXPECT_TRUE(same_bits(rm::miss_probability(100, 50, 10), 0.3125));
    // With everything at zero the division would be 0 / 0; the result is 0, a certain hit, not
    // NaN.
    EXPECT_TRUE(same_bits(rm::miss_probability(0, 0, 0), 0.0));
    EXPECT_EQ(rm::miss_probability(0, 10, 0), 1.0);
    EXPECT_TRUE(same_bits(rm::player_miss_probability(100, 10), rm::f32(10.0 / 110.0)));
    EXPECT_EQ(rm::player_miss_probability(0, 0), 0.0);

    // Invalid input misses for certain.
    struct Case {
        double accuracy;
        double evasion;
        int64_t level;
    };
    const Case invalid[] = {
        {-1, 10, 0},  {10, -1, 0},   {10, 10, -1},   {NaN, 10, 0},      {10, NaN, 0},
        {INF, 10, 0}, {10, -INF, 0}, {10, 1e300, 0}, {10, 10, I64_MIN},
    };
    for (const Case &c : invalid)
        EXPECT_EQ(rm::miss_probability(c.accuracy, c.evasion, c.level), 1.0);
    EXPECT_EQ(rm::player_miss_probability(NaN, 1), 1.0);
    // An accuracy of 1e300 counts as invalid in the player formula and gives 1, while
    // miss_probability below takes the same accuracy and gives 0.
    EXPECT_EQ(rm::player_miss_probability(1e300, 1), 1.0);
    EXPECT_EQ(rm::player_miss_probability(1, -1), 1.0);
    // A huge accuracy (or level) simply hits.
    EXPECT_EQ(rm::miss_probability(1e300, 10, 0), 0.0);
    EXPECT_GE(rm::miss_probability(10, 10, I64_MAX), 0.0);

    // The chance for these stats is 0.3125, and a miss needs a roll strictly below it.
    EXPECT_TRUE(rm::miss(100, 50, 10, 0.3, false));
    EXPECT_FALSE(rm::miss(100, 50, 10, 0.3125, false));
    // The same roll of 0.3 missed above; true as the last argument rules the miss out.
    EXPECT_FALSE(rm::miss(100, 50, 10, 0.3, true));
    EXPECT_FALSE(rm::miss(100, 50, 10, -0.1));
    EXPECT_FALSE(rm::miss(100, 50, 10, 1.5));
    EXPECT_FALSE(rm::miss(100, 50, 10, NaN));
    // Invalid stats make miss_probability return 1, yet miss returns false for them even at a roll
    // of 0. Code that compares a roll with the probability itself would therefore get the opposite
    // answer.
    EXPECT_FALSE(rm::miss(NaN, 50, 10, 0.0));
    EXPECT_FALSE(rm::miss(-1, 50, 10, 0.0));
    EXPECT_FALSE(rm::miss(100, INF, 10, 0.0));
}

TEST(ReferenceMath, ExecuteAndEquipmentChances) {
    // The threshold is inclusive: 20 of 100 health is exactly 20 percent and qualifies, 21 does
    // not.
    EXPECT_TRUE(rm::execute_eligible(20, 100, 20));
    EXPECT_FALSE(rm::execute_eligible(21, 100, 20));
    EXPECT_TRUE(rm::execute_eligible(100, 100, 100));
    // Health, maximum and percentage must each be finite and above 0, and the percentage at most
    // 100. Zero health is refused although it lies below any threshold.
    for (const auto &[hp, max, pct] : std::vector<std::tuple<double, double, double>>{{0, 100, 20},
                                                                                      {10, 0, 20},
                                                                                      {10, 100, 0},
                                                                                      {10, 100, 100.5},
                                                                                      {NaN, 100, 20},
                                                                                      {10, INF, 20},
                                                                                      {10, 100, NaN},
                                                                                      {-5, 100, 20}}) {
        EXPECT_FALSE(rm::execute_eligible(hp, max, pct)) << hp << " " << max << " " << pct;
    }
    EXPECT_EQ(rm::equipment_probability(0.6, true), 1.2);
    EXPECT_EQ(rm::equipment_probability(0.6, false), 0.6);
    // Doubling is not capped at 1, so a caller that needs a probability has to allow for larger
    // values.
    EXPECT_EQ(rm::equipment_probability(3.0, true), 6.0);
    // DBL_MAX is finite, but doubling it would give infinity, so it is refused together with the
    // invalid inputs.
    for (double bad : {NaN, INF, -INF, -0.1, DBL_MAX})
        EXPECT_EQ(rm::equipment_probability(bad, true), 0.0);
}

TEST(ReferenceMath, CriticalPercentOfOnePointFifteenIsWhole) {
    // The real product is 114.99999999999999; its single is 115.
    EXPECT_LT(1.15 * 100.0, 115.0);
    // The cast drops the fraction, so without the rounding to single first the result would be
    // 114.
    EXPECT_EQ(static_cast<int64_t>(rm::f32(1.15 * 100.0)), 115);
}

// Each helper floors its result and then applies a cap. Bad input mostly gives 0, but a NaN damage
// bonus leaves the amount as it was, because it means no bonus rather than no damage.
TEST(ReferenceMath, WholeNumberCombatAmounts) {
    struct Case {
        const char *what;
        // The calls run while the table is being built, so got already holds the result, and the
        // label is all a failure message can say about the arguments.
        int64_t got;
        int64_t want;
    };
    // Flooring shows in 99,999 * 150 / 100 = 149,998.5, which gives 149,998, and in 1,500 * 1.125
    // = 1,687.5, which gives 1,687. Health percentages become hundredths first, so 12.34 is 1,234
    // and 50,000 * 1,234 / 10,000 = 6,170. The freeze factor is floored before it is used: 100 +
    // 50 + 12.5 becomes 162, so 1,000 gives 1,620 and not 1,625.
    const Case cases[] = {
        {"crit 1000@150", rm::native_critical_damage(1'000, 150), 1'500},
        {"crit 99999@150", rm::native_critical_damage(99'999, 150), 149'998},
        {"crit 12345@235", rm::native_critical_damage(12'345, 235), 29'010},
        {"crit artifact 12.5", rm::native_critical_damage(1'000, 150, 12.5), 1'687},
        {"crit capped", rm::native_critical_damage(I64_MAX, 1'000'000, 99'900), rm::COMBAT_CAP},
        {"crit own cap", rm::native_critical_damage(1'000, 150, 0, 1'200), 1'200},
        {"crit percent 0", rm::native_critical_damage(1'000, 0), 0},
        {"crit percent too high", rm::native_critical_damage(1'000, 1'000'001), 0},
        {"crit artifact NaN", rm::native_critical_damage(1'000, 150, NaN), 0},
        {"crit artifact too high", rm::native_critical_damage(1'000, 150, 99'901), 0},
        {"crit negative amount", rm::native_critical_damage(-1'000, 150), 0},
        {"crit limit 0", rm::native_critical_damage(1'000, 150, 0, 0), 0},
        {"reduction 12345@20", rm::native_damage_reduction(12'345, 20), 9'876},
        {"reduction 1@20", rm::native_damage_reduction(1, 20), 0},
        {"reduction 100%", rm::native_damage_reduction(12'345, 100), 0},
        {"reduction 0%", rm::native_damage_reduction(12'345, 0), 12'345},
        {"reduction max amount", rm::native_damage_reduction(I64_MAX, 0), rm::COMBAT_CAP},
        {"reduction NaN", rm::native_damage_reduction(12'345, NaN), 0},
        {"reduction over 100", rm::native_damage_reduction(12'345, 101), 0},
        {"hp numerator 0.29*100", rm::hp_percent_numerator(0.29 * 100.0), 2'900},
        {"hp numerator 12.34", rm::hp_percent_numerator(12.34), 1'234},
        {"hp numerator 100", rm::hp_percent_numerator(100), 10'000},
        {"hp numerator NaN", rm::hp_percent_numerator(NaN), 0},
        {"hp numerator -1", rm::hp_percent_numerator(-1), 0},
        {"hp numerator 1e300", rm::hp_percent_numerator(1e300), 0},
        {"hp percent", rm::native_hp_percent(50'000, 12.34), 6'170},
        {"hp percent huge", rm::native_hp_percent(I64_MAX, 100), rm::COMBAT_CAP},
        {"hp percent invalid", rm::native_hp_percent(50'000, INF), 0},
        {"freeze bonus 21.6", rm::freeze_damage_factor_percent(0, 21.6), 121},
        {"freeze mastery 50", rm::freeze_damage_factor_percent(50, 12.5), 162},
        {"freeze bonus 20", rm::freeze_damage_factor_percent(0, 20), 120},
        {"freeze mastery -1", rm::freeze_damage_factor_percent(-1, 20), 0},
        {"freeze mastery high", rm::freeze_damage_factor_percent(1'000'001, 20), 0},
        {"freeze bonus NaN", rm::freeze_damage_factor_percent(0, NaN), 0},
        {"freeze bonus 1e300", rm::freeze_damage_factor_percent(0, 1e300), 0},
        {"freeze damage", rm::native_freeze_damage(1'000, 50, 12.5), 1'620},
        {"bonus 12.5", rm::native_damage_bonus(10'000, 12.5), 11'250},
        {"bonus 0", rm::native_damage_bonus(10'000, 0), 10'000},
        {"bonus NaN", rm::native_damage_bonus(10'000, NaN), 10'000},
        {"bonus capped", rm::native_damage_bonus(I64_MAX, 12.5), rm::WALLET_LIMIT},
        {"bonus negative amount", rm::native_damage_bonus(-5, 12.5), 0},
        {"boss 123.9", rm::native_boss_direct_amount(123.9), 123},
        {"boss 0", rm::native_boss_direct_amount(0), 0},
        {"boss negative", rm::native_boss_direct_amount(-5), 0},
        {"boss NaN", rm::native_boss_direct_amount(NaN), 0},
        {"boss inf", rm::native_boss_direct_amount(INF), 0},
        {"boss 1e300", rm::native_boss_direct_amount(1e300), rm::COMBAT_CAP},
        {"boss at cap", rm::native_boss_direct_amount(9'007'199'254'740'991.0), rm::COMBAT_CAP},
        {"boss below cap", rm::native_boss_direct_amount(9'007'199'254'740'990.0), 9'007'199'254'740'990},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(ReferenceMath, DamageBonusFactorSteps) {
    EXPECT_EQ(rm::damage_bonus_factor(0.1), 1.001);
    EXPECT_EQ(rm::damage_bonus_factor(12.5), 1.125);
    // A bad bonus gives the neutral factor 1, so multiplying by it leaves the damage unchanged.
    // 3e7 is finite but above the ceiling, and it counts as bad too.
    for (double bad : {0.0, -5.0, NaN, INF, -INF, 1e300, 3e7})
        EXPECT_EQ(rm::damage_bonus_factor(bad), 1.0) << bad;
    // The largest factor below the whole-number ceiling still counts.
    EXPECT_EQ(rm::damage_bonus_factor(21'474'000.0), 214'741.0048);
}

// These amounts are floored and capped as well, by WALLET_LIMIT, EXP_LIMIT or a limit the caller
// passes in. The rows at the ends of int64_t show that a product wider than 64 bits must not wrap
// before the division.
TEST(ReferenceMath, WholeNumberEconomyAmounts) {
    struct Case {
        const char *what;
        int64_t got;
        int64_t want;
    };
    // Experience percentages count in thousandths: 112.5 is 112,500 and 1,000 * 112,500 / 100,000
    // = 1,125. That is why 1e300 saturates to I64_MAX / 100,000 for an amount of 1. The cube
    // amount applies two percentages, 1,000 * 1.5 * 2 = 3,000. An attack value that overflows
    // gives 0 instead of the cap, and 40 + 12.9 is floored to 52.
    const Case cases[] = {
        {"exp 1000@112.5", rm::exp_amount(1'000, 112.5), 1'125},
        {"exp 99999@100", rm::exp_amount(99'999, 100), 99'999},
        {"exp tiny percent", rm::exp_amount(99'999, 0.0004), 0},
        {"exp NaN", rm::exp_amount(1'000, NaN), 0},
        {"exp inf", rm::exp_amount(1'000, INF), 0},
        {"exp 1e300 saturates", rm::exp_amount(1, 1e300), I64_MAX / 100'000},
        {"exp huge amount", rm::exp_amount(I64_MAX, 100), rm::EXP_LIMIT},
        {"exp negative", rm::exp_amount(-1, 100), 0},
        {"percent 199@50", rm::percent_amount(199, 50), 99},
        {"percent cap", rm::percent_amount(1'000'000'000'000, 250), 1'000'000'000'000},
        {"percent int64 max", rm::percent_amount(I64_MAX, I64_MAX, I64_MAX), I64_MAX},
        {"percent exact big", rm::percent_amount(I64_MAX, 50, I64_MAX), I64_MAX / 2},
        {"percent 0", rm::percent_amount(199, 0), 0},
        {"percent negative limit", rm::percent_amount(199, 50, -1), 0},
        {"cube 1000 150 200", rm::cube_amount(1'000, 150, 200), 3'000},
        {"cube total 0", rm::cube_amount(1'000, 150, 0), 0},
        {"cube capped", rm::cube_amount(I64_MAX, 150, 200), rm::WALLET_LIMIT},
        {"cube int64 limit", rm::cube_amount(10, 100, 100, I64_MAX), 10},
        {"cube int64 min amount", rm::cube_amount(I64_MIN, 100, 100), 0},
        {"cube int64 min limit", rm::cube_amount(1'000, 100, 1, I64_MIN), 0},
        {"cube int64 max percents", rm::cube_amount(I64_MAX, I64_MAX, I64_MAX, I64_MAX), I64_MAX},
        {"attack value", rm::equipment_attack_value(1'234, 250'000), 3'085},
        {"attack value overflow", rm::equipment_attack_value(I64_MAX, 2), 0},
        {"attack value level 0", rm::equipment_attack_value(1'234, 0), 0},
        {"attack value negative", rm::equipment_attack_value(-1, 100'000), 0},
        {"attack percent", rm::equipment_attack_percent(40, 12.9), 52},
        {"attack percent equipped high", rm::equipment_attack_percent(1'000'000'000'001, 1), 0},
        {"attack percent owned NaN", rm::equipment_attack_percent(40, NaN), 0},
        {"attack percent owned high", rm::equipment_attack_percent(40, 1e13), 0},
        {"attack percent owned negative", rm::equipment_attack_percent(40, -1), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(ReferenceMath, OwnedCriticalGrowsInSinglePrecision) {
    // Growth is a tenth per level, about 1.3 at level 3. Each step is rounded to a single in this
    // order, because rounding only once at the end could change the last bits that the next line
    // compares.
    const double growth = rm::f32(rm::f32(rm::f32(3.0) * rm::f32(0.1)) + 1.0);
    EXPECT_TRUE(same_bits(rm::equipment_owned_critical(2.5, 3), rm::f32(growth * rm::f32(2.5))));
    EXPECT_EQ(rm::equipment_owned_critical(2.5, 0), 2.5);
    for (double bad : {NaN, INF, -1.0, 1e300})
        EXPECT_EQ(rm::equipment_owned_critical(bad, 3), 0.0) << bad;
    EXPECT_EQ(rm::equipment_owned_critical(2.5, -1), 0.0);
    // 2,147,483,648 is one more than a signed 32-bit integer holds; such a level is refused with
    // 0.
    EXPECT_EQ(rm::equipment_owned_critical(2.5, 2'147'483'648), 0.0);
}

TEST(ReferenceMath, OfflineSecondsCountWholeMinutes) {
    struct Case {
        // cap is the most seconds that may count and used is the part of it already spent, so cap
        // - used limits the result.
        int64_t elapsed, cap, used, out;
    };
    // Less than 360 elapsed seconds gives nothing, and the rest is cut to whole minutes: 400 gives
    // 360 and 3,725 gives 3,720. The minimum applies to the elapsed time and not to the result, so
    // with 3,540 of 3,600 used the last 60 seconds are still paid. A used value above the cap
    // gives 0, not a negative number.
    const Case cases[] = {
        {359, 36'000, 0, 0},          {400, 36'000, 0, 360},
        {3'725, 36'000, 0, 3'720},    {7'200, 3'600, 1'800, 1'800},
        {7'200, 3'600, 4'000, 0},     {360, 36'000, 0, 360},
        {-5, 36'000, 0, 0},           {7'200, -1, 0, 0},
        {7'200, 3'600, -1, 0},        {I64_MAX, I64_MAX, 0, I64_MAX / 60 * 60},
        {I64_MAX, 3'600, I64_MAX, 0}, {3'600, 3'600, 0, 3'600},
        {7'200, 3'600, 3'600, 0},     {7'200, 3'600, 3'540, 60},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(rm::offline_seconds(c.elapsed, c.cap, c.used), c.out)
            << c.elapsed << " " << c.cap << " " << c.used;
    }
}

TEST(ReferenceMath, WeightedPicks) {
    struct Case {
        std::vector<double> weights;
        double point;
        int64_t out;
    };
    // The point is a position on the running total of the weights, and an entry is picked when its
    // running total exceeds the point. With {1, 0, 3} the point 1.0 has passed entry 0, and the
    // zero weight cannot hold it, so entry 2 is picked. A finite point past the end picks the last
    // entry, even when the weights are all zero. A negative or non-finite weight refuses the whole
    // list with -1.
    const Case points[] = {
        {{1, 0, 3}, 1.0, 2}, {{1, 2}, 5.0, 1},   {{0, 0}, 0.0, 1},   {{}, 0.0, -1},       {{1, 2}, -0.5, -1},
        {{1, -2}, 0.0, -1},  {{1, 2}, NaN, -1},  {{1, 2}, INF, -1},  {{1, NaN}, 0.0, -1}, {{1, INF}, 0.0, -1},
        {{1, 2}, 0.0, 0},    {{1, 2}, 0.999, 0}, {{1, 2}, 1e300, 1},
    };
    for (const Case &c : points)
        EXPECT_EQ(rm::weighted_point(c.weights, c.point), c.out) << c.point;

    // Here point holds a roll from 0 to 1 that is scaled by the weight total: 0.25 * 4 = 1.0 picks
    // entry 1 and 0.2499 * 4 = 0.9996 picks entry 0. A roll outside that range gives -1, where
    // weighted_point would accept a point past the end.
    const Case rolls[] = {
        {{1, 3}, 0.25, 1}, {{1, 3}, 0.2499, 0}, {{1, 3}, 1.0, 1}, {{1, 3}, 1.01, -1},    {{1, 3}, -0.01, -1},
        {{1, 3}, NaN, -1}, {{1, -3}, 0.5, -1},  {{}, 0.5, -1},    {{1e300, 1}, 0.5, -1},
    };
    for (const Case &c : rolls)
        EXPECT_EQ(rm::weighted_index(c.weights, c.point), c.out) << c.point;

    // Content lists: integers and reals alike; anything else refuses the list.
    EXPECT_EQ(rm::weighted_point(List{1, 0.0, 3}, 1.0), 2);
    EXPECT_EQ(rm::weighted_index(List{1, 3}, 0.25), 1);
    EXPECT_EQ(rm::weighted_point(List{1, "2"}, 0.0), -1);
    EXPECT_EQ(rm::weighted_point(List{1, nullptr}, 0.0), -1);
    // true is refused and not counted as a weight of 1, just as the text "2" above is not parsed
    // as a number.
    EXPECT_EQ(rm::weighted_point(List{1, true}, 0.0), -1);
    EXPECT_EQ(rm::weighted_index(List{1, List{}}, 0.5), -1);
    EXPECT_EQ(rm::weighted_point(List{}, 0.0), -1);
}

TEST(ReferenceMath, ProtectionPrice) {
    struct Case {
        int64_t protected_count, opened, out;
    };
    // The price is 5 * (protected + 1), so two protected items make the next one cost 15. At least
    // one opened item must stay unprotected, or the answer is -1. The last row is the largest
    // price that fits in int64_t; the row before it would overflow and gives -1.
    const Case cases[] = {
        {0, 3, 5},
        {2, 3, 15},
        {3, 3, -1},
        {-1, 3, -1},
        {0, 0, -1},
        {0, -3, -1},
        {I64_MAX - 1, I64_MAX, -1},
        {I64_MAX / 5 - 1, I64_MAX, I64_MAX / 5 * 5},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rm::protection_price(c.protected_count, c.opened), c.out);
}

TEST(ReferenceMath, PerLevelCosts) {
    struct Row {
        int64_t n, power, probability, super_probability, super_power;
    };
    // For level 10: (10 + 100) / 2 + 0.05 floors to 55, 1.02^10 + 550 floors to 551, 10^4 + 9 =
    // 10,009, and 2 + 98,000 + 50 = 98,052. At level 1,000 single precision shows: 10^12 + 9
    // becomes 999,999,995,904, the nearest single.
    const Row rows[] = {
        {0, 0, 1, 9, 2},
        {1, 1, 11, 10, 100},
        {2, 3, 31, 25, 786},
        {3, 6, 61, 90, 2'648},
        {10, 55, 551, 10'009, 98'052},
        {100, 5'550, 50'507, 100'000'008, 103'000'002},
        {1'000, 5'500'500, 403'262'208, 999'999'995'904, 598'000'000'002},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(rm::critical_power_cost(r.n), r.power) << r.n;
        EXPECT_EQ(rm::critical_probability_cost(r.n), r.probability) << r.n;
        EXPECT_EQ(rm::super_critical_probability_cost(r.n), r.super_probability) << r.n;
        EXPECT_EQ(rm::super_critical_power_cost(r.n), r.super_power) << r.n;
    }
    // The tops of the ranges pass the wallet limit; outside a range nothing can be bought.
    const int64_t unaffordable[][4] = {
        {22'000, 2'000, 1'001, 1'120},        {22'001, 2'001, 1'001, 1'121},        {-1, -1, -1, -1},
        {I64_MAX, I64_MAX, I64_MAX, I64_MAX}, {I64_MIN, I64_MIN, I64_MIN, I64_MIN},
    };
    for (const auto &n : unaffordable) {
        EXPECT_EQ(rm::critical_power_cost(n[0]), rm::UNAFFORDABLE) << n[0];
        EXPECT_EQ(rm::critical_probability_cost(n[1]), rm::UNAFFORDABLE) << n[1];
        EXPECT_EQ(rm::super_critical_probability_cost(n[2]), rm::UNAFFORDABLE) << n[2];
        EXPECT_EQ(rm::super_critical_power_cost(n[3]), rm::UNAFFORDABLE) << n[3];
    }

    struct Cost {
        double in;
        int64_t out;
    };
    // The limit is compared before the fraction is dropped, so 1e12 + 0.5 is already unaffordable.
    // A negative finite cost becomes 0, but negative infinity counts as invalid and is
    // unaffordable.
    const Cost costs[] = {{12.9, 12},
                          {-4.0, 0},
                          {1e12, 1'000'000'000'000},
                          {1e12 + 0.5, rm::UNAFFORDABLE},
                          {NaN, rm::UNAFFORDABLE},
                          {INF, rm::UNAFFORDABLE},
                          {-INF, rm::UNAFFORDABLE},
                          {-1e300, 0}};
    for (const Cost &c : costs)
        EXPECT_EQ(rm::_cost(c.in), c.out) << c.in;
}

TEST(ReferenceMath, PrefixTwinsSumTheirLevels) {
    // The running sums are the plain-real sums of the per-level formulas without single rounding.
    for (int64_t n : {1, 2, 7, 40}) {
        // Adding level by level gives a reference that does not depend on how the prefix functions
        // reach their sums.
        double power = 0, chance = 0, super_chance = 0, super_power = 0;
        for (int64_t k = 1; k <= n; ++k) {
            const double m = static_cast<double>(k);
            power += (m + m * m) / 2 + std::pow(m, 4) * 0.000005;
            chance += std::pow(1.02, m) + 5 * (m + m * m);
            super_chance += std::pow(m, 4) + 9;
            super_power += 2 + 98 * std::pow(m, 3) + std::pow(m, 5) / 2000;
        }
        // The tolerance is relative, one part in 10^9. It leaves room for a different order of
        // rounding, but a level too many or too few would exceed it.
        EXPECT_NEAR(rm::crit_power_prefix(n), power, 1e-9 * power) << n;
        EXPECT_NEAR(rm::crit_chance_prefix(n), chance, 1e-9 * chance) << n;
        EXPECT_NEAR(rm::death_strike_chance_prefix(n), super_chance, 1e-9 * super_chance) << n;
        EXPECT_NEAR(rm::death_strike_prefix(n), super_power, 1e-9 * super_power) << n;
    }
    // No levels means an empty sum, and a negative count is treated the same way.
    for (int64_t n : {0, -5}) {
        EXPECT_EQ(rm::crit_power_prefix(n), 0.0);
        EXPECT_EQ(rm::crit_chance_prefix(n), 0.0);
        EXPECT_EQ(rm::death_strike_chance_prefix(n), 0.0);
        EXPECT_EQ(rm::death_strike_prefix(n), 0.0);
    }
    // The helpers give the sums of the first to fifth powers of 1 to n; for n = 10 the squares
    // make 385 and the cubes 55^2 = 3,025.
    EXPECT_EQ(rm::_s1(10), 55.0);
    EXPECT_EQ(rm::_s2(10), 385.0);
    EXPECT_EQ(rm::_s3(10), 3'025.0);
    EXPECT_EQ(rm::_s4(10), 25'333.0);
    EXPECT_EQ(rm::_s5(10), 220'825.0);
}

TEST(ReferenceMath, PriceFactorPoints) {
    struct Case {
        int64_t n;
        double out;
    };
    // The factor is constant within a block and changes exactly on its first level, so the rows
    // come in pairs around each edge. From 100,000 it is 5 * 1.2^k, with k growing by one every
    // 5,000 levels: k = 2 at 105,000 gives 7.2. From 200,000 it stays at the value for k = 21.
    const Case cases[] = {
        {-5, 1.2000000476837158},
        {74'999, 1.2000000476837158},
        {75'000, 1.5},
        {79'999, 1.5},
        {80'000, 2.0},
        {85'000, 3.0},
        {90'000, 4.0},
        {95'000, 5.0},
        {99'999, 5.0},
        {100'000, 6.0},
        {104'999, 6.0},
        {105'000, 7.200000286102295},
        {110'000, 8.64000129699707},
        {199'999, 191.6881561279297},
        {200'000, 230.02578735351562},
        {I64_MAX, 230.02578735351562},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(same_bits(rm::price_factor(c.n), c.out)) << c.n;
    // The single-precision exponent lands on (n - 95,000) div 5,000 at every level of the range.
    for (int64_t n = 100'000; n < 200'000; ++n) {
        // Whole-number division keeps k fixed inside a block: 104,999 - 95,000 = 9,999 still gives
        // 1.
        const int64_t k = (n - 95'000) / 5'000;
        // ASSERT ends the test at the first mismatch, so a wrong exponent does not print up to
        // 100,000 failures.
        ASSERT_TRUE(same_bits(rm::price_factor(n), rm::f32(rm::powf(1.2, static_cast<double>(k)) * 5.0)))
            << n;
    }
    // main_factor is 1 below 70,000, where price_factor would already give 1.2. From 1,000,000 it
    // gains another factor of 1.001 for each full 100 levels, so 1,000,250 has two of them.
    EXPECT_EQ(rm::main_factor(69'999), 1.0);
    EXPECT_TRUE(same_bits(rm::main_factor(70'000), 1.2000000476837158));
    EXPECT_TRUE(same_bits(rm::main_factor(1'000'000), 230.02578735351562));
    EXPECT_TRUE(same_bits(rm::main_factor(1'000'099), 230.02578735351562));
    EXPECT_TRUE(same_bits(rm::main_factor(1'000'100), 230.02578735351562 * 1.001));
    EXPECT_TRUE(same_bits(rm::main_factor(1'000'250), 230.02578735351562 * std::pow(1.001, 2.0)));
}

TEST(ReferenceMath, SmallMainPricesAndSums) {
    // The values fit 1 + n(n - 1)/2 + 0.0001 n^3 + 0.00000001 n^4. For n = 2 that is 2 + 0.0008 +
    // 0.00000016 = 2.00080016.
    EXPECT_DOUBLE_EQ(rm::main_price(1), 1.00010001);
    EXPECT_DOUBLE_EQ(rm::main_prefix(1), 1.00010001);
    EXPECT_DOUBLE_EQ(rm::main_price(2), 2.00080016);
    EXPECT_DOUBLE_EQ(rm::main_prefix(2), 3.00090017);
    EXPECT_DOUBLE_EQ(rm::main_prefix(10), 175.30275333);
    EXPECT_EQ(rm::main_prefix(0), 0.0);
    EXPECT_EQ(rm::main_prefix(-7), 0.0);
    EXPECT_EQ(rm::main_prefix(I64_MIN), 0.0);
    EXPECT_EQ(std::floor(rm::main_price(12'345)), 496'584'565.0);
    // The running sum follows the per-level prices across the first factor change.
    double sum = rm::main_prefix(69'990);
    for (int64_t k = 69'991; k <= 70'010; ++k)
        sum += rm::main_price(k);
    EXPECT_NEAR(rm::main_prefix(70'010), sum, 1e-12 * sum);
}

TEST(ReferenceMath, MainPrefixTableMatchesTheBlockWalk) {
    // first holds the level where each block of constant factor begins, and before holds the sum
    // of the prices ahead of that block. Both lists must stay the same length and in the same
    // order, since one index serves both.
    const rm::MainTable &table = rm::_main_table();
    // The count fits one block from level 1, 27 blocks from 70,000 to 200,000 in steps of 5,000,
    // and 14,001 from 1,000,000 to 2,400,000 in steps of 100.
    ASSERT_EQ(table.first.size(), 14'029u);
    ASSERT_EQ(table.before.size(), 14'029u);
    EXPECT_EQ(table.first.front(), 1);
    EXPECT_EQ(table.first[1], 70'000);
    EXPECT_EQ(table.first.back(), rm::MAIN_TABLE_TOP);
    EXPECT_EQ(table.before.front(), 0.0);

    // The picks are the levels on and beside block edges, some from the middle of long blocks, and
    // the last few up to the end of the table.
    const int64_t levels[] = {
        70'000,    70'001,    72'500,    74'999,    75'000,    99'999,    100'000,   152'345,
        195'000,   199'999,   200'000,   200'001,   600'000,   999'999,   1'000'000, 1'000'001,
        1'000'050, 1'000'099, 1'000'100, 1'000'199, 1'000'200, 1'500'000, 1'777'777, 2'274'999,
        2'275'000, 2'275'001, 2'399'899, 2'399'900, 2'399'999, 2'400'000,
    };
    for (int64_t n : levels) {
        const double walked = rm::_main_prefix_walk(n);
        // Table and walk must agree to the bit, not just closely, because main_prefix moves from
        // one to the other at the table's end, and a difference there would distort the price of
        // the levels across it.
        EXPECT_TRUE(same_bits(rm::_main_prefix_table(n), walked)) << n;
        EXPECT_TRUE(same_bits(rm::main_prefix(n), walked)) << n;
    }
    // Every block's first and last level.
    for (size_t i = 1; i < table.first.size(); ++i) {
        const int64_t first = table.first[i];
        // A block ends one level before the next one starts; the final block has no successor and
        // ends at MAIN_TABLE_TOP, which is also its first level.
        const int64_t last = i + 1 < table.first.size() ? table.first[i + 1] - 1 : rm::MAIN_TABLE_TOP;
        // Blocks 1 to 40, every 97th block and the last three are compared; the others are skipped
        // to keep the number of walks small.
        if (i % 97 != 0 && i > 40 && i + 3 < table.first.size())
            continue;
        ASSERT_TRUE(same_bits(rm::_main_prefix_table(first), rm::_main_prefix_walk(first))) << first;
        ASSERT_TRUE(same_bits(rm::_main_prefix_table(last), rm::_main_prefix_walk(last))) << last;
    }
    // Past the table the walk goes on, and the sum keeps rising.
    EXPECT_GT(rm::main_prefix(2'400'001), rm::main_prefix(2'400'000));
    EXPECT_TRUE(same_bits(rm::main_prefix(2'400'001), rm::_main_prefix_walk(2'400'001)));
}

TEST(ReferenceMath, MainPrefixOfAbsurdLevelsEndsInfinite) {
    // The factor overflows long before the top of the whole range; the walk stops there.
    EXPECT_EQ(rm::main_prefix(I64_MAX), INF);
    // The exponent of 1.001 is (100,000,000 - 1,000,000) / 100 = 990,000 here, about 10^429 and
    // far beyond a double. At 10,000,000 it is 90,000, about 10^39, so the sum stays finite.
    EXPECT_EQ(rm::main_prefix(100'000'000), INF);
    EXPECT_TRUE(std::isfinite(rm::main_prefix(10'000'000)));
}

TEST(ReferenceMath, AttackHealthCost) {
    struct Case {
        int64_t n, out;
    };
    // The factor applies to the fourth-power term only. At 70,000 that gives 2,449,965,001 +
    // 34,300,000,000 + 1.2 * 240,100,000,000 = 324,869,965,001. At 12,345 the cost is 24 below the
    // floored main_price of the same level, so the two are not interchangeable.
    const Case cases[] = {
        {0, 1},
        {1, 1},
        {10, 46},
        {100, 5'052},
        {12'345, 496'584'541},
        {70'000, 324'869'965'001},
        {84'999, rm::UNAFFORDABLE},
        {85'000, rm::UNAFFORDABLE},
        {-1, rm::UNAFFORDABLE},
        {I64_MAX, rm::UNAFFORDABLE},
        {I64_MIN, rm::UNAFFORDABLE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rm::attack_health_cost(c.n), c.out) << c.n;
}

TEST(ReferenceMath, DecimalSingleParts) {
    struct Case {
        double in;
        rm::SingleParts out;
    };
    // The value is coefficient * 10^exponent, with at most seven significant digits and no
    // trailing zeros. 123,456,789 is rounded to 1,234,568 * 10^2, and 10,000,000 shrinks to 1 *
    // 10^7. Seven digits also hide the single's own error, so 1.2 gives 12 * 10^-1. Both zeros
    // give (0, 0), the same pair as invalid input.
    const Case cases[] = {
        {1.2, {12, -1}},
        {27, {27, 0}},
        {0.1, {1, -1}},
        {123'456'789, {1'234'568, 2}},
        {-2.5, {-25, -1}},
        {0, {0, 0}},
        {-0.0, {0, 0}},
        {1, {1, 0}},
        {10'000'000, {1, 7}},
        {9'999'999, {9'999'999, 0}},
        {16'777'215, {1'677'722, 1}},
        {FLT_MAX, {3'402'823, 32}},
        // Invalid input is (0, 0).
        {NaN, {0, 0}},
        {INF, {0, 0}},
        {-INF, {0, 0}},
        {1e300, {0, 0}},
    };
    for (const Case &c : cases) {
        const rm::SingleParts got = rm::decimal_single_parts(c.in);
        EXPECT_EQ(got, c.out) << c.in << " gave " << got.coefficient << "e" << got.exponent;
    }
}

TEST(ReferenceMath, DecimalFloorSum) {
    struct Case {
        int64_t c1, e1, c2, e2, out;
    };
    // Each pair stands for c * 10^e, and the floor is taken after adding, so 0.5 + 0.5 gives 1.
    // The limit is checked after the floor: 999,999,999,999 + 1.5 is still affordable, whereas
    // _cost refuses 10^12 + 0.5. Extreme exponents must neither overflow nor loop: a huge negative
    // one makes its term 0, a huge positive one makes the sum unaffordable.
    const Case cases[] = {
        {12, -1, 27, 0, 28},              // 1.2 + 27
        {5, -1, 5, -1, 1},                // the fractions add up to a whole
        {1, 12, 0, 0, 1'000'000'000'000}, // exactly the wallet limit
        {1, 12, 1, 0, rm::UNAFFORDABLE},  // one past it
        {1, 13, 0, 0, rm::UNAFFORDABLE},  // the scale alone is too large
        {999'999'999'999, 0, 15, -1, 1'000'000'000'000},
        {999'999'999'999, 0, 2, 0, rm::UNAFFORDABLE},
        {123'456'789, -9, 0, 0, 0}, // finer than 10^-8 is dropped
        {I64_MAX, -19, I64_MAX, -400, 0},
        {I64_MAX, -18, 0, 0, 9},
        {1, I64_MAX, 0, 0, rm::UNAFFORDABLE},
        {1, I64_MIN, 1, 0, 1},
        {-1, 0, 5, 0, rm::UNAFFORDABLE}, // negative terms are not floored here
        {5, 0, I64_MIN, 0, rm::UNAFFORDABLE},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(rm::_decimal_floor_sum(c.c1, c.e1, c.c2, c.e2), c.out)
            << c.c1 << "e" << c.e1 << " + " << c.c2 << "e" << c.e2;
    }
}

TEST(ReferenceMath, BigAmountsEitherSideOfExact) {
    // Doubles of this size are exactly 1 apart, so this is 9,007,199,254,740,989, the largest
    // input that still takes the whole-number path.
    const double below = std::nextafter(rm::EXACT, 0.0);
    // Just below EXACT the whole-number twin and its combat cap apply.
    EXPECT_EQ(rm::big_critical(below, 150), 9'007'199'254'740'991.0);
    EXPECT_EQ(rm::big_critical(1'000, 150), 1'500.0);
    // The amount loses its fraction before the multiplication; 1,000.9 * 1.5 would otherwise floor
    // to 1,501.
    EXPECT_EQ(rm::big_critical(1'000.9, 150), 1'500.0);
    // At EXACT and above, plain real arithmetic with floor, past the cap.
    EXPECT_EQ(rm::big_critical(rm::EXACT, 150), std::floor(rm::EXACT * 150.0 / 100.0));
    EXPECT_GT(rm::big_critical(rm::EXACT, 150), 9'007'199'254'740'991.0);
    EXPECT_EQ(rm::big_critical(1e300, 150), std::floor(1e300 * 150.0 / 100.0));

    EXPECT_EQ(rm::big_reduction(12'345, 20), 9'876.0);
    EXPECT_EQ(rm::big_reduction(-12'345, 20), 0.0);
    EXPECT_EQ(rm::big_reduction(1e20, 20), std::floor(1e20 * 80.0 / 100.0));
    EXPECT_EQ(rm::big_hp_percent(50'000, 12.34), 6'170.0);
    EXPECT_EQ(rm::big_hp_percent(1e20, 12.34), std::floor(1e20 * 1'234.0 / 10'000.0));
    EXPECT_EQ(rm::big_freeze(1'000, 50, 12.5), 1'620.0);
    EXPECT_EQ(rm::big_freeze(1e20, 50, 12.5), std::floor(1e20 * 162.0 / 100.0));
    EXPECT_EQ(rm::big_damage_bonus(10'000, 12.5), 11'250.0);
    // The cap is COMBAT_CAP here, not the WALLET_LIMIT that native_damage_bonus uses when no limit
    // is given.
    EXPECT_EQ(rm::big_damage_bonus(below, 12.5), 9'007'199'254'740'991.0);
    EXPECT_EQ(rm::big_damage_bonus(1e20, 12.5), std::floor(1e20 * 1.125));
    EXPECT_EQ(rm::big_boss_direct(123.9), 123.0);
    EXPECT_EQ(rm::big_boss_direct(below), std::floor(below));
    EXPECT_EQ(rm::big_boss_direct(1e20), 1e20);

    // A product too large for a real stays at the largest finite one.
    EXPECT_EQ(rm::big_critical(DBL_MAX, 1'000'000), DBL_MAX);
    EXPECT_EQ(rm::big_damage_bonus(DBL_MAX, 50), DBL_MAX);
    EXPECT_EQ(rm::big_reduction(DBL_MAX, 20), DBL_MAX);
    EXPECT_EQ(rm::big_hp_percent(DBL_MAX, 50), DBL_MAX);
}

TEST(ReferenceMath, BigAmountsRefuseHostileInput) {
    for (double bad : {NaN, INF, -INF}) {
        EXPECT_EQ(rm::big_critical(bad, 150), 0.0);
        EXPECT_EQ(rm::big_reduction(bad, 20), 0.0);
        EXPECT_EQ(rm::big_hp_percent(bad, 20), 0.0);
        EXPECT_EQ(rm::big_freeze(bad, 0, 20), 0.0);
        EXPECT_EQ(rm::big_damage_bonus(bad, 20), 0.0);
        EXPECT_EQ(rm::big_boss_direct(bad), 0.0);
    }
    // One amount lies on each side of EXACT, so the whole-number path and the real path must
    // refuse the same percentages. big_damage_bonus is not in this list because a bad bonus means
    // a factor of 1, not a refusal.
    for (double amount : {1'000.0, 1e20}) {
        EXPECT_EQ(rm::big_critical(amount, 0), 0.0);
        EXPECT_EQ(rm::big_critical(amount, I64_MAX), 0.0);
        EXPECT_EQ(rm::big_critical(amount, I64_MIN), 0.0);
        EXPECT_EQ(rm::big_reduction(amount, NaN), 0.0);
        EXPECT_EQ(rm::big_reduction(amount, 101), 0.0);
        EXPECT_EQ(rm::big_hp_percent(amount, -1), 0.0);
        EXPECT_EQ(rm::big_freeze(amount, -1, 20), 0.0);
        EXPECT_EQ(rm::big_freeze(amount, 0, 1e300), 0.0);
    }
    EXPECT_EQ(rm::big_critical(-1e300, 150), 0.0);
    EXPECT_EQ(rm::big_boss_direct(-1e300), 0.0);
}

// Every function over the hostile values: results stay inside the range a caller relies on, and the
// sanitizers see no overflow or out-of-range conversion.
TEST(ReferenceMath, HostileInputsStayInRange) {
    // 1e19 is just above the largest int64_t, about 9.22 * 10^18, so converting it without a range
    // check would be undefined behaviour.
    const double reals[] = {NaN, INF, -INF, 1e300, -1e300, DBL_MAX, -DBL_MAX, -0.0, -1.0, 0.5, 1e19, -1e19};
    const int64_t wholes[] = {I64_MIN, I64_MIN + 1, -1, 0, 1, I64_MAX - 1, I64_MAX};
    // Both comparisons are false for NaN, so a NaN probability fails this check too.
    auto in_unit = [](double p) { return p >= 0.0 && p <= 1.0; };
    for (double x : reals) {
        for (double y : reals) {
            EXPECT_TRUE(in_unit(rm::player_miss_probability(x, y))) << x << " " << y;
            for (int64_t n : wholes) {
                EXPECT_TRUE(in_unit(rm::miss_probability(x, y, n))) << x << " " << y << " " << n;
                EXPECT_FALSE(rm::miss(x, y, n, NaN));
            }
            if (!std::isfinite(x) || !std::isfinite(y)) {
                EXPECT_FALSE(rm::probability(x, y));
                EXPECT_FALSE(rm::execute_eligible(x, 100, y));
            }
        }
        EXPECT_GE(rm::equipment_probability(x, true), 0.0);
        EXPECT_TRUE(std::isfinite(rm::equipment_probability(x, true)));
        EXPECT_GE(rm::damage_bonus_factor(x), 1.0);
        EXPECT_TRUE(std::isfinite(rm::damage_bonus_factor(x)));
        EXPECT_GE(rm::hp_percent_numerator(x), 0);
        // The numerator counts hundredths of a percent, so 10,000 stands for the full 100 percent.
        EXPECT_LE(rm::hp_percent_numerator(x), 10'000);
        const int64_t boss = rm::native_boss_direct_amount(x);
        EXPECT_TRUE(boss >= 0 && boss <= rm::COMBAT_CAP) << x;
        const int64_t cost = rm::_cost(x);
        EXPECT_TRUE(cost >= 0 && cost <= rm::UNAFFORDABLE) << x;
        const rm::SingleParts parts = rm::decimal_single_parts(x);
        EXPECT_LE(std::abs(parts.coefficient), 9'999'999) << x;
        for (double big : {rm::big_reduction(x, 20), rm::big_hp_percent(x, 20), rm::big_freeze(x, 0, 20),
                           rm::big_damage_bonus(x, 20), rm::big_boss_direct(x), rm::big_critical(x, 150)}) {
            EXPECT_TRUE(std::isfinite(big) && big >= 0.0) << x;
        }
        for (int64_t n : wholes) {
            for (int64_t limit : wholes) {
                // A negative limit allows nothing, so the only result accepted for it is 0.
                const int64_t cap = std::max<int64_t>(limit, 0);
                // Amount, percentage and limit take their extremes together, which is where a
                // product is most likely to overflow before the cap can act.
                for (int64_t got :
                     {rm::percent_amount(n, n, limit), rm::native_damage_reduction(n, x, limit),
                      rm::native_hp_percent(n, x, limit), rm::native_freeze_damage(n, n, x, limit),
                      rm::native_damage_bonus(n, x, limit), rm::native_critical_damage(n, n, x, limit),
                      rm::exp_amount(n, x, limit), rm::cube_amount(n, n, n, limit),
                      rm::cube_amount(n, 100, 50, limit)}) {
                    EXPECT_TRUE(got >= 0 && got <= cap) << n << " " << x << " " << limit;
                }
            }
            EXPECT_GE(rm::freeze_damage_factor_percent(n, x), 0);
            EXPECT_GE(rm::equipment_owned_critical(x, n), 0.0);
            EXPECT_GE(rm::equipment_attack_value(n, n), 0);
            EXPECT_GE(rm::equipment_attack_percent(n, x), 0);
            for (double big :
                 {rm::big_critical(x, n), rm::big_freeze(x, n, x), rm::big_hp_percent(1e20, x)}) {
                EXPECT_TRUE(std::isfinite(big) && big >= 0.0) << x << " " << n;
            }
        }
    }
    for (int64_t a : wholes) {
        for (int64_t b : wholes) {
            const int64_t price = rm::protection_price(a, b);
            // The smallest real price is 5 and -1 means refusal; a 0 would hand out protection for
            // free.
            EXPECT_TRUE(price == -1 || price >= 5) << a << " " << b;
            for (int64_t c : wholes) {
                const int64_t seconds = rm::offline_seconds(a, b, c);
                EXPECT_TRUE(seconds >= 0 && seconds % 60 == 0) << a << " " << b << " " << c;
                for (int64_t d : wholes) {
                    // The whole numbers also serve as exponents here, so powers of ten far outside
                    // any type's range are asked for on both terms.
                    const int64_t sum = rm::_decimal_floor_sum(a, b, c, d);
                    EXPECT_TRUE(sum >= 0 && sum <= rm::UNAFFORDABLE) << a << " " << b << " " << c << " " << d;
                }
            }
        }
        for (int64_t cost : {rm::critical_power_cost(a), rm::critical_probability_cost(a),
                             rm::super_critical_probability_cost(a), rm::super_critical_power_cost(a),
                             rm::attack_health_cost(a)}) {
            EXPECT_TRUE(cost >= 0 && cost <= rm::UNAFFORDABLE) << a;
        }
        // A factor below 1 would make a higher level cheaper than its base price, so 1 is the
        // floor even for negative levels.
        EXPECT_GE(rm::price_factor(a), 1.0);
        EXPECT_GE(rm::main_factor(a), 1.0);
    }
}
