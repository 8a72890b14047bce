/*
 * Computes combat, reward, offline-time and upgrade-price numbers so that results follow
 * single-precision steps wherever the rules need them. Values travel as doubles, and f32 rounds
 * after each such step; whole amounts then go through capped_product, which multiplies in 128 bits
 * and caps. The big_ functions use the whole-number path below EXACT and real arithmetic from
 * there on. Prices come as costs per level and as prefix sums over levels 1 to n; the main curve
 * adds a table of block sums, built on first use and shared by later calls. Bad input gives a
 * fixed fallback such as 0, -1, 1.0 or UNAFFORDABLE, which differs by function.
 */
#include "game/reference_math.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>

namespace reference_math {

namespace {

constexpr int64_t INT64_TOP = std::numeric_limits<int64_t>::max();

using json::saturate_int64;

bool finite(double x) {
    return std::isfinite(x);
}

// NaN fails both comparisons and passes through unchanged, so callers must deal with it first.
double clamp01(double x) {
    return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
}

// min(limit, floor(amount * numerator / scale)) without overflow for any whole inputs.
int64_t capped_product(int64_t amount, int64_t numerator, int64_t scale, int64_t limit) {
    if (amount <= 0 || numerator <= 0 || limit <= 0)
        return 0;
    // The 128-bit product holds any two 64-bit factors. With positive inputs, truncating division
    // equals floor, and the limit is compared before narrowing. `scale` must be positive; it isn't
    // checked here.
    const __int128 value = static_cast<__int128>(amount) * numerator / scale;
    return value > limit ? limit : static_cast<int64_t>(value);
}

// A real amount that overflowed stays at the largest real a save can hold.
double finite_or_max(double x) {
    return x > DBL_MAX ? DBL_MAX : x;
}

int64_t whole_amount(double amount) {
    return saturate_int64(std::max(amount, 0.0));
}

bool weight_ok(double w) {
    return finite(w) && w >= 0.0;
}

// A content weight: a finite non-negative number; anything else refuses the whole list.
bool weight_of(const Value &v, double &out) {
    const std::optional<double> n = json::number_of(v);
    if (!n)
        return false;
    out = *n;
    return weight_ok(out);
}

// Plain doubles pass through the same checks as content values.
struct DoubleList {
    std::span<const double> items;
    size_t size() const { return items.size(); }
    double operator[](size_t i) const { return items[i]; }
};
bool weight_of(double v, double &out) {
    out = v;
    return weight_ok(v);
}

// Finds the slot of the list in which `point` falls. With weights 50, 30, 20 and point 60, the
// first slot leaves 10, which is under 30, so the result is 1. A slot of weight zero can't win by
// comparison, since the test is strict.
template <class Weights> int64_t point_walk(const Weights &weights, double point) {
    const size_t size = weights.size();
    if (size == 0 || !finite(point) || point < 0.0)
        return -1;
    double w = 0.0;
    // All weights are checked before the walk starts, so a bad entry refuses the list even when
    // the point falls in an earlier slot.
    for (size_t i = 0; i < size; ++i) {
        if (!weight_of(weights[i], w))
            return -1;
    }
    for (size_t i = 0; i < size; ++i) {
        weight_of(weights[i], w);
        if (point < w)
            return static_cast<int64_t>(i);
        point -= w;
    }
    // A point at or beyond the total lands in the last slot, which also catches a roll of exactly
    // 1.0 and rounding left over from the subtractions.
    return static_cast<int64_t>(size - 1);
}

template <class Weights> int64_t index_walk(const Weights &weights, double unit_roll) {
    if (!finite(unit_roll) || unit_roll < 0.0 || unit_roll > 1.0)
        return -1;
    double total = 0.0;
    double w = 0.0;
    for (size_t i = 0; i < weights.size(); ++i) {
        if (!weight_of(weights[i], w))
            return -1;
        // The running total is rounded after each addition, so the order of the weights can affect
        // the result. An overflowed total makes the point non-finite, and point_walk answers -1,
        // as it does for an empty list.
        total = f32(total + w);
    }
    return point_walk(weights, f32(f32(unit_roll) * total));
}

// The closed part of the main prefix sum: everything except the quartic term.
double main_closed(double m) {
    // Sums m(m-1)/2 + 1 + m^3/10^4 over levels 1 to m; these are the terms of main_price that
    // carry no factor.
    return (m - 1.0) * m * (m + 1.0) / 6.0 + m + _s3(m) / 10'000.0;
}

// Blocks of levels on which the main factor is constant.
int64_t next_block_first(int64_t first) {
    // These edges must match the steps of price_factor and main_factor, because block_quartic
    // prices a whole block at its first level's factor. The blocks run 1 to 69,999, then steps of
    // 5,000 up to 199,999, then 200,000 to 1,000,000, then 1,000,001 to 1,000,099, then steps of
    // 100.
    if (first == 1)
        return 70'000;
    if (first < 200'000)
        return first + 5'000;
    if (first == 200'000)
        return 1'000'001;
    if (first == 1'000'001)
        return 1'000'100;
    return first + 100;
}

// The quartic sum of levels first..last, priced at the block's factor.
double block_quartic(int64_t first, double last) {
    // Taking _s4 at first - 1 keeps the first level itself inside the sum.
    return main_factor(first) * (_s4(last) - _s4(static_cast<double>(first - 1))) / 100'000'000.0;
}

} // namespace

// Rounds to the nearest single but returns a double, so callers can chain steps. For one addition,
// multiplication or division of two singles, the double result rounded here equals the true
// single-precision result; leaving out an inner call can therefore change the last digit.
double f32(double value) {
    if (std::isnan(value))
        return value;
    // Casting a double beyond the float range is undefined in C++, so larger magnitudes are
    // settled by hand below. The midpoint itself goes to infinity.
    const double magnitude = std::fabs(value);
    if (magnitude <= FLT_MAX)
        return static_cast<float>(value);
    // Past FLT_MAX, nearest rounding still gives FLT_MAX up to the midpoint 2^128 - 2^103.
    constexpr double OVERFLOW_MIDPOINT = 0x1.ffffffp127;
    const double out = magnitude < OVERFLOW_MIDPOINT ? FLT_MAX : std::numeric_limits<double>::infinity();
    return value < 0.0 ? -out : out;
}

// Floor-based on purpose: the result must not depend on the FPU rounding mode.
int64_t round_even(double value) {
    if (!finite(value))
        return 0;
    // Both limits are tested before the cast, which would be undefined outside the 64-bit range.
    // 2^63 itself is already too large.
    if (value >= 9223372036854775808.0)
        return INT64_TOP;
    if (value < -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    const double floored = std::floor(value);
    const int64_t w = static_cast<int64_t>(floored);
    const double f = value - floored;
    // A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3,
    // which is odd, so the result is -2.
    if (f > 0.5 || (f == 0.5 && w % 2 != 0))
        return w + 1;
    return w;
}

double powf(double base, double exponent) {
    return f32(std::pow(f32(base), f32(exponent)));
}

bool probability(double percent, double roll_percent) {
    if (!finite(percent) || !finite(roll_percent))
        return false;
    if (roll_percent < 0.0 || roll_percent > 100.0)
        return false;
    // The strict comparison makes 0 percent never succeed, and a roll of exactly 100 fails even at
    // 100 percent.
    return roll_percent < percent;
}

bool critical(double percent, double roll_percent) {
    if (!finite(percent))
        return false;
    // At 100 percent or more the roll is not looked at, which covers the roll of exactly 100 that
    // probability would refuse.
    return percent >= 100.0 || probability(percent, roll_percent);
}

// The chance is evasion / (accuracy + evasion + level), rounded at each step: accuracy 80, evasion
// 10 and level 10 give 0.1. Broken stats give 1.0 here, so miss has to filter them out before it
// calls this.
double miss_probability(double accuracy, double evasion, int64_t user_level) {
    if (!finite(accuracy) || !finite(evasion) || accuracy < 0.0 || evasion < 0.0 || user_level < 0) {
        return 1.0;
    }
    const double d = f32(f32(f32(accuracy) + f32(evasion)) + f32(static_cast<double>(user_level)));
    // The inputs are non-negative, so this is reached only when the whole sum is zero; it avoids 0
    // / 0.
    if (d <= 0.0)
        return 0.0;
    const double p = f32(f32(evasion) / d);
    // Evasion beyond the single range makes the quotient inf / inf.
    if (std::isnan(p))
        return 1.0;
    return clamp01(p);
}

bool miss(double accuracy, double evasion, int64_t user_level, double unit_roll, bool bypass) {
    if (bypass || !finite(unit_roll) || unit_roll < 0.0 || unit_roll > 1.0)
        return false;
    // A broken stat never makes the hero miss.
    if (!finite(accuracy) || !finite(evasion) || accuracy < 0.0 || evasion < 0.0 || user_level < 0) {
        return false;
    }
    return unit_roll < miss_probability(accuracy, evasion, user_level);
}

double player_miss_probability(double accuracy, double evasion) {
    if (!finite(accuracy) || !finite(evasion) || accuracy < 0.0 || evasion < 0.0)
        return 1.0;
    const double a = f32(accuracy);
    const double e = f32(evasion);
    // Either stat past the single range counts as a certain miss. miss_probability differs: there,
    // accuracy alone overflowing gives 0.
    if (std::isinf(a) || std::isinf(e))
        return 1.0;
    const double d = f32(a + e);
    if (d <= 0.0)
        return 0.0;
    return clamp01(f32(e / d));
}

bool execute_eligible(double current_hp, double max_hp, double percent) {
    if (!finite(current_hp) || !finite(max_hp) || !finite(percent))
        return false;
    if (current_hp <= 0.0 || max_hp <= 0.0 || percent <= 0.0 || percent > 100.0)
        return false;
    // The bound is inclusive, so 20 of 100 health can still qualify at 20 percent. Only the
    // percent is rounded to single; the health ratio stays in double.
    return current_hp / max_hp <= f32(percent) * 0.01;
}

double equipment_probability(double base, bool buff_active) {
    if (!finite(base) || base < 0.0)
        return 0.0;
    // The doubled chance is not capped at 100 here. A product that overflows becomes 0.
    const double out = buff_active ? base * 2.0 : base;
    return finite(out) ? out : 0.0;
}

int64_t percent_amount(int64_t amount, int64_t percent, int64_t limit) {
    if (amount <= 0 || percent <= 0 || limit <= 0)
        return 0;
    return capped_product(amount, percent, 100, limit);
}

int64_t native_damage_reduction(int64_t amount, double percent, int64_t limit) {
    if (amount <= 0 || limit <= 0 || !finite(percent) || percent < 0.0 || percent > 100.0)
        return 0;
    // The share that remains is held in hundredths of a percent, hence the scale of 10,000. A 12.5
    // percent reduction leaves 8,750, so 200 damage becomes 175.
    const int64_t n = saturate_int64(f32(f32(100.0 - f32(percent)) * 100.0));
    return capped_product(amount, n, 10'000, limit);
}

int64_t hp_percent_numerator(double percent) {
    if (!finite(percent) || percent < 0.0 || percent > 100.0)
        return 0;
    // Hundredths of a percent: 25 gives 2,500, and invalid percents give 0, which makes the health
    // amount 0 as well. big_hp_percent uses the same numerator above EXACT.
    return saturate_int64(f32(f32(percent) * 100.0));
}

int64_t native_hp_percent(int64_t amount, double percent, int64_t limit) {
    if (amount <= 0 || limit <= 0)
        return 0;
    return capped_product(amount, hp_percent_numerator(percent), 10'000, limit);
}

int64_t freeze_damage_factor_percent(int64_t mastery_percent, double bonus_percent) {
    if (mastery_percent < 0 || mastery_percent > 1'000'000)
        return 0;
    if (!finite(bonus_percent) || bonus_percent < 0.0 || bonus_percent > 1'000'000.0)
        return 0;
    // Both bonuses add to a base of 100 rather than multiply: mastery 20 and bonus 30 give 150. A
    // refused input returns 0, not 100, so the damage built on it is 0 too.
    return saturate_int64(f32(f32(bonus_percent) + f32(static_cast<double>(mastery_percent + 100))));
}

int64_t native_freeze_damage(int64_t amount, int64_t mastery_percent, double bonus_percent, int64_t limit) {
    return percent_amount(amount, freeze_damage_factor_percent(mastery_percent, bonus_percent), limit);
}

// Returns a multiplier that falls back to 1.0, meaning no bonus, for zero, negative, broken or
// oversized percents. A percent of 25 becomes 12,500 and then 1.25.
double damage_bonus_factor(double percent) {
    if (!finite(percent) || percent <= 0.0)
        return 1.0;
    const double v = f32(f32(f32(percent) + 100.0) * 100.0);
    if (!finite(v) || v > 2'147'483'647.0)
        return 1.0;
    return static_cast<double>(saturate_int64(v)) / 10'000.0;
}

int64_t native_damage_bonus(int64_t amount, double percent, int64_t limit) {
    if (amount <= 0)
        return 0;
    // The factor was divided by 10,000, so multiplying back may land just under the whole number;
    // the added half keeps that from costing one ten-thousandth.
    const int64_t n = saturate_int64(damage_bonus_factor(percent) * 10'000.0 + 0.5);
    return capped_product(amount, n, 10'000, limit);
}

int64_t native_critical_damage(int64_t amount, int64_t whole_percent, double artifact_percent,
                               int64_t limit) {
    if (amount <= 0 || whole_percent <= 0 || whole_percent > 1'000'000 || limit <= 0)
        return 0;
    if (!finite(artifact_percent) || artifact_percent < 0.0 || artifact_percent > 99'900.0)
        return 0;
    // The artifact factor in tenths of a percent: 1,000 without an artifact.
    const int64_t factor = round_even(f32(f32(f32(artifact_percent) + 100.0) * 10.0));
    // The checked ranges keep whole_percent * factor at 10^12 or less, so it fits 64 bits. Scale
    // 100,000 joins percent and tenths of a percent: 200 damage at 150 percent with a 10 percent
    // artifact is 200 * 165,000 / 100,000 = 330.
    return capped_product(amount, whole_percent * factor, 100'000, limit);
}

int64_t native_boss_direct_amount(double resolved) {
    if (!finite(resolved) || resolved <= 0.0)
        return 0;
    // The comparison comes before the conversion, so the result never exceeds COMBAT_CAP however
    // large the input is.
    if (resolved >= static_cast<double>(COMBAT_CAP))
        return COMBAT_CAP;
    return saturate_int64(resolved);
}

int64_t exp_amount(int64_t amount, double percent, int64_t limit) {
    if (amount <= 0 || !finite(percent) || percent <= 0.0)
        return 0;
    // The percent in thousandths.
    const int64_t n = saturate_int64(f32(percent) * 1000.0);
    if (n <= 0)
        return 0;
    // Gives the percent's share alone, without the original amount: 1,000 at 12.5 percent uses
    // 12,500 thousandths and gives 125.
    return capped_product(amount, n, 100'000, limit);
}

int64_t cube_amount(int64_t amount, int64_t additive_percent, int64_t total_percent, int64_t limit) {
    if (total_percent <= 0 || limit <= 0)
        return 0;
    // The inner cap leaves room for the total percent to bring the amount back under the limit.
    const __int128 room = static_cast<__int128>(limit) * 100 / total_percent + 100;
    const int64_t inner = room > INT64_TOP ? INT64_TOP : std::max(limit, static_cast<int64_t>(room));
    return percent_amount(percent_amount(amount, additive_percent, inner), total_percent, limit);
}

double big_critical(double amount, int64_t whole_percent) {
    if (!finite(amount))
        return 0.0;
    // Small amounts take the whole-number path with its rounding rules. From EXACT on, the double
    // formula is used, and overflow ends at DBL_MAX instead of infinity.
    if (amount < EXACT)
        return static_cast<double>(native_critical_damage(saturate_int64(amount), whole_percent));
    if (whole_percent <= 0 || whole_percent > 1'000'000)
        return 0.0;
    return finite_or_max(std::floor(amount * static_cast<double>(whole_percent) / 100.0));
}

double big_reduction(double amount, double percent) {
    if (!finite(amount))
        return 0.0;
    if (amount < EXACT)
        return static_cast<double>(native_damage_reduction(whole_amount(amount), percent));
    if (!finite(percent) || percent < 0.0 || percent > 100.0)
        return 0.0;
    // Here the percent is used in full double precision, without the hundredths of the
    // whole-number path.
    return finite_or_max(std::floor(amount * (100.0 - percent) / 100.0));
}

double big_hp_percent(double amount, double percent) {
    if (!finite(amount))
        return 0.0;
    if (amount < EXACT)
        return static_cast<double>(native_hp_percent(whole_amount(amount), percent));
    return finite_or_max(std::floor(amount * static_cast<double>(hp_percent_numerator(percent)) / 10'000.0));
}

double big_freeze(double amount, int64_t mastery_percent, double bonus_percent) {
    if (!finite(amount))
        return 0.0;
    if (amount < EXACT) {
        return static_cast<double>(
            native_freeze_damage(whole_amount(amount), mastery_percent, bonus_percent));
    }
    const int64_t factor = freeze_damage_factor_percent(mastery_percent, bonus_percent);
    // An invalid mastery or bonus gives factor 0, so the result is 0 on this path as on the other.
    return finite_or_max(std::floor(amount * static_cast<double>(factor) / 100.0));
}

double big_damage_bonus(double amount, double percent) {
    if (!finite(amount))
        return 0.0;
    if (amount < EXACT) {
        return static_cast<double>(native_damage_bonus(whole_amount(amount), percent, COMBAT_CAP));
    }
    return finite_or_max(std::floor(amount * damage_bonus_factor(percent)));
}

double big_boss_direct(double resolved) {
    if (!finite(resolved) || resolved <= 0.0)
        return 0.0;
    if (resolved < EXACT)
        return static_cast<double>(native_boss_direct_amount(resolved));
    return std::floor(resolved);
}

double equipment_owned_critical(double base_percent, int64_t enhancement_level) {
    if (!finite(base_percent) || base_percent < 0.0)
        return 0.0;
    if (enhancement_level < 0 || enhancement_level > 2'147'483'647)
        return 0.0;
    // Ten percent more per enhancement level, in single precision.
    const double growth = f32(f32(f32(static_cast<double>(enhancement_level)) * f32(0.1)) + 1.0);
    const double out = f32(growth * f32(base_percent));
    return finite(out) ? out : 0.0;
}

int64_t equipment_attack_value(int64_t base_value, int64_t level_numerator) {
    // The division tests for overflow before the multiplication below is done; a product too large
    // for 64 bits gives 0. A numerator of 150,000 turns 250 into 375.
    if (base_value < 0 || level_numerator <= 0 || base_value > INT64_TOP / level_numerator)
        return 0;
    // The level numerator is a factor in hundred-thousandths.
    return base_value * level_numerator / 100'000;
}

int64_t equipment_attack_percent(int64_t equipped_value, double owned_value) {
    if (equipped_value < 0 || equipped_value > WALLET_LIMIT)
        return 0;
    if (!finite(owned_value) || owned_value < 0.0 || owned_value > static_cast<double>(WALLET_LIMIT))
        return 0;
    return equipped_value + saturate_int64(owned_value);
}

int64_t weighted_point(std::span<const double> weights, double point) {
    return point_walk(DoubleList{weights}, point);
}

int64_t weighted_point(const List &weights, double point) {
    return point_walk(weights, point);
}

// Takes a roll from 0 to 1 that is scaled by the total weight, whereas weighted_point takes a
// point already on the scale of the weights. Both return -1 for refused input, so check before
// using the result as an index.
int64_t weighted_index(std::span<const double> weights, double unit_roll) {
    return index_walk(DoubleList{weights}, unit_roll);
}

int64_t weighted_index(const List &weights, double unit_roll) {
    return index_walk(weights, unit_roll);
}

int64_t protection_price(int64_t protected_count, int64_t opened) {
    // At least one opened entry must remain unprotected. The first protection costs 5, the second
    // 10; -1 means none can be bought.
    if (protected_count < 0 || opened <= 0 || protected_count >= opened)
        return -1;
    if (protected_count > INT64_TOP / 5 - 1)
        return -1;
    return 5 * (protected_count + 1);
}

int64_t offline_seconds(int64_t elapsed, int64_t cap_seconds, int64_t used_seconds) {
    // Only whole minutes count, and nothing for an absence under six minutes.
    if (elapsed < 360 || cap_seconds < 0 || used_seconds < 0)
        return 0;
    // Elapsed time and remaining allowance are cut to minutes separately. With 1,000 seconds away,
    // a cap of 600 and 450 used, 150 remain, so the result is 120. An overused cap counts as zero.
    return 60 * std::min(elapsed / 60, std::max<int64_t>(0, cap_seconds - used_seconds) / 60);
}

// Turns a real price into a whole one. NaN, infinity and anything over the wallet limit become
// UNAFFORDABLE, and negative prices become 0.
int64_t _cost(double value) {
    if (!finite(value) || value > static_cast<double>(WALLET_LIMIT))
        return UNAFFORDABLE;
    return std::max<int64_t>(0, saturate_int64(value));
}

int64_t critical_power_cost(int64_t n) {
    if (n < 0 || n > 22'000)
        return UNAFFORDABLE;
    const double t = f32(f32(static_cast<double>(n + n * n)) / 2.0);
    // The price is n(n+1)/2 + 0.000005 * n^4: level 100 costs 5,050 + 500 = 5,550.
    return _cost(f32(t + f32(powf(static_cast<double>(n), 4.0) * f32(0.000005))));
}

int64_t critical_probability_cost(int64_t n) {
    if (n < 0 || n > 2'000)
        return UNAFFORDABLE;
    return _cost(f32(powf(1.02, static_cast<double>(n)) + f32(static_cast<double>(5 * (n + n * n)))));
}

int64_t super_critical_probability_cost(int64_t n) {
    if (n < 0 || n > 1'000)
        return UNAFFORDABLE;
    return _cost(f32(powf(static_cast<double>(n), 4.0) + 9.0));
}

int64_t super_critical_power_cost(int64_t n) {
    if (n < 0 || n > 1'120)
        return UNAFFORDABLE;
    // Whole-number arithmetic throughout; the bound on n keeps n^5 well inside 64 bits. Level 10
    // costs 2 + 98,000 + 50 = 98,052.
    return std::min(2 + 98 * n * n * n + n * n * n * n * n / 2000, UNAFFORDABLE);
}

// Sums the unrounded price formula over levels 1 to n, with 0 for n at or below zero. The
// difference of two prefixes covers the levels after the lower one. It can differ slightly from
// adding critical_power_cost level by level, since those prices are rounded.
double crit_power_prefix(int64_t n) {
    const double m = static_cast<double>(std::max<int64_t>(0, n));
    return (_s1(m) + _s2(m)) / 2.0 + 0.000005 * _s4(m);
}

double crit_chance_prefix(int64_t n) {
    const double m = static_cast<double>(std::max<int64_t>(0, n));
    // The first part is the geometric series 1.02 + 1.02^2 + ... + 1.02^m; the second sums 5(n +
    // n^2).
    return 1.02 * (std::pow(1.02, m) - 1.0) / 0.02 + 5.0 * (_s1(m) + _s2(m));
}

double death_strike_chance_prefix(int64_t n) {
    const double m = static_cast<double>(std::max<int64_t>(0, n));
    return _s4(m) + 9.0 * m;
}

double death_strike_prefix(int64_t n) {
    const double m = static_cast<double>(std::max<int64_t>(0, n));
    return 2.0 * m + 98.0 * _s3(m) + _s5(m) / 2000.0;
}

// _s1 to _s5 give the sums of the first to fifth powers of 1 to n in closed form, so prefixes need
// no loop over levels. For n = 2, _s4 gives 1 + 16 = 17 and _s5 gives 33.
double _s1(double n) {
    return n * (n + 1.0) / 2.0;
}

double _s2(double n) {
    return n * (n + 1.0) * (2.0 * n + 1.0) / 6.0;
}

double _s3(double n) {
    const double half = n * (n + 1.0) / 2.0;
    return half * half;
}

double _s4(double n) {
    return n * (n + 1.0) * (2.0 * n + 1.0) * (3.0 * n * n + 3.0 * n - 1.0) / 30.0;
}

double _s5(double n) {
    return n * n * (n + 1.0) * (n + 1.0) * (2.0 * n * n + 2.0 * n - 1.0) / 12.0;
}

double price_factor(int64_t n) {
    if (n < 75'000)
        return f32(1.2);
    if (n < 80'000)
        return 1.5;
    if (n < 85'000)
        return 2.0;
    if (n < 90'000)
        return 3.0;
    if (n < 95'000)
        return 4.0;
    if (n < 100'000)
        return 5.0;
    // From level 200,000 on, the step stays at 21, the value the formula below would reach there.
    int64_t k = 21;
    if (n < 200'000) {
        // k = (n - 95,000) div 5,000, worked out in single precision as the curve always was.
        const int64_t d = n - 95'000;
        const double s = f32(static_cast<double>(d) * f32(0.0002));
        // On an exact multiple of 5,000 the single product may fall just under the whole step, so
        // it is rounded. Level 100,000 has d = 5,000, so k = 1 and the factor is 6.
        k = d % 5'000 == 0 ? round_even(s) : saturate_int64(s);
    }
    return f32(powf(1.2, static_cast<double>(k)) * 5.0);
}

double main_factor(int64_t n) {
    if (n < 70'000)
        return 1.0;
    const double factor = price_factor(n);
    if (n <= 1'000'000)
        return factor;
    // Integer division raises the factor by 0.1 percent per full 100 levels: 1,000,099 still has
    // exponent 0 and 1,000,100 has 1.
    return factor * std::pow(1.001, static_cast<double>((n - 1'000'000) / 100));
}

double main_price(int64_t n) {
    const double m = static_cast<double>(n);
    return m * (m - 1.0) / 2.0 + 1.0 + std::pow(m, 3.0) / 10'000.0 +
           main_factor(n) * std::pow(m, 4.0) / 100'000'000.0;
}

MainTable _build_main_table() {
    MainTable table;
    table.first.reserve(14'029);
    table.before.reserve(14'029);
    double sum = 0.0;
    // Each entry stores the quartic sum of the blocks before it, so it is pushed before the sum
    // grows. The block that contains MAIN_TABLE_TOP is included.
    for (int64_t first = 1; first <= MAIN_TABLE_TOP;) {
        table.first.push_back(first);
        table.before.push_back(sum);
        const int64_t next = next_block_first(first);
        sum += block_quartic(first, static_cast<double>(next - 1));
        first = next;
    }
    return table;
}

const MainTable &_main_table() {
    // A local static is initialised once, on the first call, even when several threads arrive
    // together.
    static const MainTable table = _build_main_table();
    return table;
}

double _main_prefix_walk(int64_t n) {
    if (n <= 0)
        return 0.0;
    const double m = static_cast<double>(n);
    const double closed = main_closed(m);
    double sum = 0.0;
    for (int64_t first = 1;;) {
        const int64_t next = next_block_first(first);
        // The block holding n is counted only up to n itself; earlier blocks are added whole. The
        // blocks are added in the same order as in the table, so both routes agree.
        if (n < next)
            return closed + sum + block_quartic(first, m);
        sum += block_quartic(first, static_cast<double>(next - 1));
        // Once the factor has overflowed nothing can bring the sum back; stop instead of walking on
        // through blocks of an absurd level.
        if (!finite(sum))
            return closed + sum;
        first = next;
    }
}

double _main_prefix_table(int64_t n) {
    if (n < 70'000 || n > MAIN_TABLE_TOP)
        return _main_prefix_walk(n);
    const MainTable &table = _main_table();
    // upper_bound finds the first block that starts after n, so the one before it holds n. For
    // level 72,000 that is index 1, the block from 70,000. The first entry starts at 1, so the
    // index can't go below zero.
    const auto it = std::upper_bound(table.first.begin(), table.first.end(), n);
    const size_t i = static_cast<size_t>(it - table.first.begin()) - 1;
    const double m = static_cast<double>(n);
    return main_closed(m) + table.before[i] + block_quartic(table.first[i], m);
}

double main_prefix(int64_t n) {
    if (n <= 0)
        return 0.0;
    // Below 70,000 there is a single block, so the walk ends at once and the table need not be
    // built.
    if (n >= 70'000 && n <= MAIN_TABLE_TOP)
        return _main_prefix_table(n);
    return _main_prefix_walk(n);
}

// Splits a single into a whole coefficient of about seven digits and a power of ten: 1.5 becomes
// 15 and -1, and 12,345,678 becomes 1,234,568 and 1.
SingleParts decimal_single_parts(double value) {
    const double v = f32(value);
    if (!finite(v) || v == 0.0)
        return {};
    const uint32_t bits = std::bit_cast<uint32_t>(static_cast<float>(v));
    const int64_t b = static_cast<int64_t>((bits >> 23) & 255u) - 126;
    // 19,728 / 65,536 is close to log10(2), so this estimates the decimal size from the binary
    // exponent and picks the power of ten that brings the value to about seven digits.
    int64_t p = 6 - ((b * 19'728) >> 16);
    double s = std::fabs(v);
    if (p >= 0) {
        p = std::min<int64_t>(p, 28);
        s = s * std::pow(10.0, static_cast<double>(p));
    } else if (p != -1 || s >= 10'000'000.0) {
        s = s / std::pow(10.0, static_cast<double>(-p));
    } else {
        // A value under ten million already has its seven digits, and dividing by ten would lose
        // the last one.
        p = 0;
    }
    // The estimate can be one power too low; one more factor of ten restores the missing digit.
    if (s < 1'000'000.0 && p < 28) {
        s = s * 10.0;
        p = p + 1;
    }
    int64_t c = round_even(s);
    int64_t e = -p;
    // The zero test stops the loop when a tiny value has rounded to 0, since 0 % 10 is also 0.
    while (c != 0 && c % 10 == 0) {
        c /= 10;
        e += 1;
    }
    return {v < 0.0 ? -c : c, e};
}

// Returns the floor of c1 * 10^e1 + c2 * 10^e2. Fractions are collected apart from the whole
// parts, so 2.5 + 1.5 gives 4, where flooring each term would give 3.
int64_t _decimal_floor_sum(int64_t c1, int64_t e1, int64_t c2, int64_t e2) {
    // A negative term would need floor, not truncation, of its fraction.
    if (c1 < 0 || c2 < 0)
        return UNAFFORDABLE;
    int64_t total = 0;
    int64_t fraction = 0;
    const int64_t terms[2][2] = {{c1, e1}, {c2, e2}};
    for (const auto &term : terms) {
        const int64_t c = term[0];
        const int64_t e = term[1];
        int64_t value = 0;
        if (e >= 0) {
            const int64_t scale = saturate_int64(std::pow(10.0, static_cast<double>(e)));
            // Dividing the limit tests the product before it is formed, so c * scale can't
            // overflow.
            if (scale > WALLET_LIMIT || c > WALLET_LIMIT / scale)
                return UNAFFORDABLE;
            value = c * scale;
        } else if (e >= -18) {
            const int64_t d = saturate_int64(std::pow(10.0, -static_cast<double>(e)));
            value = c / d;
            fraction += (c % d) * (FRACTION_SCALE / d);
        }
        // Below 10^-18 the term is under one for any whole coefficient and finer than the fraction scale.
        if (value > WALLET_LIMIT - total)
            return UNAFFORDABLE;
        total += value;
    }
    return std::min(UNAFFORDABLE, total + fraction / FRACTION_SCALE);
}

// Follows the main price curve below level 85,000, but with its powers cut to seven digits. Level
// 100 has base 4,951 and tail 100 + 1, so it costs 5,052.
int64_t attack_health_cost(int64_t n) {
    if (n < 0 || n >= 85'000)
        return UNAFFORDABLE;
    const double m = static_cast<double>(n);
    const SingleParts cube = decimal_single_parts(powf(m, 3.0));
    const SingleParts quartic = decimal_single_parts(powf(m, 4.0));
    const SingleParts factor = decimal_single_parts(n >= 70'000 ? price_factor(n) : 1.0);
    // floor(n^3 / 10^4 + F * n^4 / 10^8) on the seven-digit forms.
    const int64_t tail =
        _decimal_floor_sum(cube.coefficient, cube.exponent - 4, quartic.coefficient * factor.coefficient,
                           quartic.exponent + factor.exponent - 8);
    const int64_t base = n * (n - 1) / 2 + 1;
    if (tail > WALLET_LIMIT - base)
        return UNAFFORDABLE;
    return base + tail;
}

} // namespace reference_math
