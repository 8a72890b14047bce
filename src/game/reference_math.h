#pragma once
// The arithmetic of the balance formulas, to the unit: where a value is rounded to single precision,
// where it is truncated, how halves round, how a chance roll compares, and the training price curves
// with their running sums. Combat, offline rewards, the equipment collection, the draws, the stage drop
// previews and the growth rules all price and roll through here, so two builds agree only if they take
// exactly these steps.
//
// Pure functions of plain values. None fails: invalid input (NaN, infinities, out-of-range numbers)
// gives the neutral value of the function (0, 1.0, false, -1 or UNAFFORDABLE). The only state is the
// block table of `main_prefix`, built once on first use.

#include <cstdint>
#include <span>
#include <vector>

#include "base/json.h"

namespace reference_math {

// The dearest price that can be paid, and the price of a level that cannot be bought.
inline constexpr int64_t WALLET_LIMIT = 1'000'000'000'000;
inline constexpr int64_t UNAFFORDABLE = WALLET_LIMIT + 1;
// Fixed-point scale of the fractions in the decimal floor sum.
inline constexpr int64_t FRACTION_SCALE = 100'000'000;
// Below it the real-valued combat amounts go through whole-number arithmetic (2^53 - 2).
inline constexpr double EXACT = 9'007'199'254'740'990.0;
// Default cap of the whole-number combat amounts (2^53 - 1).
inline constexpr int64_t COMBAT_CAP = 9'007'199'254'740'991;
// Default cap of experience amounts.
inline constexpr int64_t EXP_LIMIT = 1'000'000'000'000'000;
// The last level the block table of `main_prefix` covers.
inline constexpr int64_t MAIN_TABLE_TOP = 2'400'000;

// Primitives. `f32` rounds to the nearest single (ties to even) and hands back a double; beyond the
// single range it saturates to the largest single below the overflow midpoint and is infinite from it.
double f32(double value);
int64_t round_even(double value);
double powf(double base, double exponent);

// Chance tests. Rolls outside their range never succeed.
bool probability(double percent, double roll_percent);
bool critical(double percent, double roll_percent);
double miss_probability(double accuracy, double evasion, int64_t user_level);
bool miss(double accuracy, double evasion, int64_t user_level, double unit_roll, bool bypass = false);
double player_miss_probability(double accuracy, double evasion);
bool execute_eligible(double current_hp, double max_hp, double percent);
double equipment_probability(double base, bool buff_active);

// Whole-number amounts: a whole amount scaled by a percent under a cap, never overflowing.
int64_t percent_amount(int64_t amount, int64_t percent, int64_t limit = WALLET_LIMIT);
int64_t native_damage_reduction(int64_t amount, double percent, int64_t limit = COMBAT_CAP);
int64_t hp_percent_numerator(double percent);
int64_t native_hp_percent(int64_t amount, double percent, int64_t limit = COMBAT_CAP);
int64_t freeze_damage_factor_percent(int64_t mastery_percent, double bonus_percent);
int64_t native_freeze_damage(int64_t amount, int64_t mastery_percent, double bonus_percent,
                             int64_t limit = COMBAT_CAP);
double damage_bonus_factor(double percent);
int64_t native_damage_bonus(int64_t amount, double percent, int64_t limit = WALLET_LIMIT);
int64_t native_critical_damage(int64_t amount, int64_t whole_percent, double artifact_percent = 0.0,
                               int64_t limit = COMBAT_CAP);
int64_t native_boss_direct_amount(double resolved);
int64_t exp_amount(int64_t amount, double percent, int64_t limit = EXP_LIMIT);
int64_t cube_amount(int64_t amount, int64_t additive_percent, int64_t total_percent,
                    int64_t limit = WALLET_LIMIT);

// Real-valued combat amounts: below EXACT through the whole-number twin, from EXACT on through real
// arithmetic with floor. A result too large for a real stays at the largest finite real.
double big_critical(double amount, int64_t whole_percent);
double big_reduction(double amount, double percent);
double big_hp_percent(double amount, double percent);
double big_freeze(double amount, int64_t mastery_percent, double bonus_percent);
double big_damage_bonus(double amount, double percent);
double big_boss_direct(double resolved);

// Equipment collection values.
double equipment_owned_critical(double base_percent, int64_t enhancement_level);
int64_t equipment_attack_value(int64_t base_value, int64_t level_numerator);
int64_t equipment_attack_percent(int64_t equipped_value, double owned_value);

// Weighted picks: the index a point (or a roll of 0..1 over the total) falls on; -1 when a weight or
// the roll is unusable. The list form takes content lists, whose entries may not be numbers at all.
int64_t weighted_point(std::span<const double> weights, double point);
int64_t weighted_point(const List &weights, double point);
int64_t weighted_index(std::span<const double> weights, double unit_roll);
int64_t weighted_index(const List &weights, double unit_roll);

// Prices and time.
int64_t protection_price(int64_t protected_count, int64_t opened);
int64_t offline_seconds(int64_t elapsed, int64_t cap_seconds, int64_t used_seconds = 0);
int64_t _cost(double value);

// Per-level training costs (whole units, UNAFFORDABLE outside their range) and the running sums of
// levels 1..n (reals).
int64_t critical_power_cost(int64_t n);
int64_t critical_probability_cost(int64_t n);
int64_t super_critical_probability_cost(int64_t n);
int64_t super_critical_power_cost(int64_t n);
double crit_power_prefix(int64_t n);
double crit_chance_prefix(int64_t n);
double death_strike_chance_prefix(int64_t n);
double death_strike_prefix(int64_t n);

// Power sums 1^k + ... + n^k on reals.
double _s1(double n);
double _s2(double n);
double _s3(double n);
double _s4(double n);
double _s5(double n);

// The price curve of the main training stats (attack, health, recovery) and its running sum.
double price_factor(int64_t n);
double main_factor(int64_t n);
double main_price(int64_t n);
double main_prefix(int64_t n);
int64_t attack_health_cost(int64_t n);

// Seven-digit decimal form of a single: value ~ coefficient * 10^exponent.
struct SingleParts {
    int64_t coefficient = 0;
    int64_t exponent = 0;
    bool operator==(const SingleParts &) const = default;
};
SingleParts decimal_single_parts(double value);
// floor(c1 * 10^e1 + c2 * 10^e2), capped at UNAFFORDABLE; parts finer than 10^-8 are dropped.
int64_t _decimal_floor_sum(int64_t c1, int64_t e1, int64_t c2, int64_t e2);

// The block table behind `main_prefix`: the first level of each block on which the main factor is
// constant, and the quartic sum of all earlier blocks. Exposed for the tests and the benchmark, which
// compare it with the block walk and time its build.
struct MainTable {
    std::vector<int64_t> first;
    std::vector<double> before;
};
MainTable _build_main_table();
const MainTable &_main_table();
double _main_prefix_walk(int64_t n);
double _main_prefix_table(int64_t n);

} // namespace reference_math
