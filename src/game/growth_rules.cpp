/*
 * Prices trained stats and hero levels, works out how many levels a budget buys, and checks unlock
 * gates and saved training records. The stat's name selects the rule: quote takes its ceiling from
 * cap, then searches over differences between prefix totals, which come from the local curves, the
 * stage curve or reference_math. Ranks count from 0, so the cost of rank r is the step from the
 * total at r to the total at r + 1. No state is changed or kept here.
 */
#include "game/growth_rules.h"

#include "base/validator_kit.h"
#include "game/catalogue_stage_curve.h"
#include "game/content_db.h"
#include "game/game_state.h"
#include "game/reference_math.h"

#include <algorithm>
#include <cmath>

namespace growth_rules {

namespace {

bool growth_main_stat(std::string_view stat) {
    return stat == "attack" || stat == "health" || stat == "recovery";
}

using Wide = __int128;

Wide wide_squares(Wide n) {
    return n * (n - 1) * (2 * n - 1) / 6;
}

// Even j gives j²/4 exactly and odd j rounds up to (j² + 3)/4, so 3 is added for each of the n / 2
// odd numbers below n. For n = 4 this is (14 + 6) / 4 = 5, matching 0 + 1 + 1 + 3.
Wide wide_quarter_squares(Wide n) {
    return (wide_squares(n) + 3 * (n / 2)) / 4;
}

// Leaving levels 1 to 19 of the built-in curve; from level 20 on the cost grows quadratically.
double built_in_level_prefix(int64_t n) {
    if (n <= 0)
        return 0.0;
    double sum = 0.0;
    for (int64_t j = 0; j < std::min<int64_t>(n, 19); ++j)
        sum += std::ceil(30.0 * std::pow(1.12, double(j)));
    const Wide d = std::max<int64_t>(0, n - 19);
    // Step j past the first 19 costs 259 + 24j + ceil(j²/4), the same formula as in cost, and the
    // two must stay in step. For n = 21, d is 2 and this part adds 518 + 24 + 1 = 543, the steps
    // 259 and 284.
    return sum + double(259 * d + 24 * d * (d - 1) / 2 + wide_quarter_squares(d));
}

double defense_prefix(int64_t n) {
    if (n <= 0)
        return 0.0;
    n = std::min(n, MAIN_LEVELS);
    // Near the main cap the product inside wide_squares exceeds int64_t, so the sum stays in Wide
    // until the final conversion.
    Wide sum = 0;
    for (int64_t i = 0; i < std::min<int64_t>(n, 30); ++i)
        sum += PRICES[size_t(i)];
    const Wide d = std::max<int64_t>(0, n - 30);
    sum += 1063 * d + 18 * d * (d - 1) / 2 + wide_quarter_squares(d);
    return double(sum);
}

} // namespace

bool source_stat(std::string_view stat) {
    return std::find(STATS.begin(), STATS.end(), stat) != STATS.end();
}

bool is_stat(std::string_view stat) {
    return source_stat(stat);
}

std::optional<int64_t> death_strike_max(const ContentDB *data) {
    if (!data || data->death_strike_max < 0)
        return std::nullopt;
    return data->death_strike_max;
}

bool catalogue_levels(const ContentDB *data) {
    return data && data->catalogue_levels;
}

int64_t cap(std::string_view stat, const ContentDB *data) {
    if (stat == "level")
        return LIMIT - 1;
    if (!source_stat(stat))
        return LIMIT;
    return training_cap(stat, data);
}

int64_t training_cap(std::string_view stat, const ContentDB *data) {
    if (growth_main_stat(stat))
        return MAIN_LEVELS;
    if (stat == "crit_chance")
        return CRIT_CHANCE_LEVELS;
    if (stat == "death_strike_chance")
        return DEATH_STRIKE_CHANCE_LEVELS;
    if (stat == "crit_multiplier")
        return CRIT_DAMAGE_LEVELS;
    if (stat == "death_strike")
        return death_strike_max(data).value_or(0);
    return 0;
}

// The search in quote relies on these totals never falling as n grows.
double prefix(std::string_view stat, int64_t n, const ContentDB *data) {
    if (n <= 0)
        return 0.0;
    if (stat == "level") {
        // A null database makes catalogue_levels false, so the dereference below needs no check of
        // its own.
        if (catalogue_levels(data))
            return catalogue_stage_curve::level_prefix(catalogue_stage_curve::curve(*data), n);
        return built_in_level_prefix(n);
    }
    if (stat == "defense")
        return defense_prefix(n);
    if (growth_main_stat(stat))
        return reference_math::main_prefix(n);
    if (stat == "crit_chance")
        return reference_math::crit_chance_prefix(n);
    if (stat == "crit_multiplier")
        return reference_math::crit_power_prefix(n);
    if (stat == "death_strike")
        return reference_math::death_strike_prefix(n);
    if (stat == "death_strike_chance")
        return reference_math::death_strike_chance_prefix(n);
    return 0.0;
}

double cost(std::string_view stat, int64_t rank, const ContentDB *data) {
    // "defense" is not in STATS, so it costs 0 here although prefix still totals it.
    if (rank < 0 || (stat != "level" && !source_stat(stat)))
        return 0.0;
    if (growth_main_stat(stat))
        return reference_math::main_price(rank + 1);
    if (stat == "level" && catalogue_levels(data))
        return catalogue_stage_curve::level_cost(catalogue_stage_curve::curve(*data), rank);
    if (stat == "level") {
        // Closed form, exact where the running sum has long lost the units.
        if (rank < 19)
            return std::ceil(30.0 * std::pow(1.12, double(rank)));
        // Rank 22 gives d = 3 and 259 + 72 + (9 + 3) / 4 = 334; adding 3 before the whole division
        // rounds the quarter up.
        const Wide d = rank - 19;
        return double(259 + 24 * d + (d * d + 3) / 4);
    }
    return std::max(0.0, prefix(stat, rank + 1, data) - prefix(stat, rank, data));
}

int64_t squares(int64_t n) {
    return int64_t(wide_squares(n));
}

int64_t quarter_squares(int64_t n) {
    return int64_t(wide_quarter_squares(n));
}

bool valid_request(int64_t request) {
    return request == 1 || request == 10 || request == 100 || request == -1;
}

std::optional<Quote> quote(std::string_view stat, int64_t rank, double budget, int64_t request,
                           const ContentDB *data) {
    const bool level = stat == "level";
    // The negated comparison refuses a NaN budget as well as a negative one.
    if ((!level && !source_stat(stat)) || rank < 0 || rank > cap(stat, data) || !(budget >= 0.0) ||
        !valid_request(request))
        return std::nullopt;
    const int64_t room = cap(stat, data) - rank;
    int64_t hi = request < 0 ? room : std::min(request, room);
    int64_t lo = 0;
    // A trained stat at its cap, or whose next level is too dear, gets a quote of zero levels
    // rather than none.
    if (!level && (hi == 0 || cost(stat, rank, data) > budget))
        return Quote{0, 0.0, rank};
    const double base = prefix(stat, rank, data);
    auto affordable = [&](int64_t count) { return prefix(stat, rank + count, data) - base <= budget; };
    if (!level) {
        // Doubling first keeps a MAX quote over millions of levels to a few dozen prices.
        int64_t probe = 1;
        while (probe < hi && affordable(probe)) {
            lo = probe;
            probe = std::min(probe * 2, hi);
        }
        // The answer now lies between the last affordable probe and this one. With a request of 10
        // and money for 6, probes 1, 2 and 4 pass and 8 fails, so the search below runs from 4 to
        // 8, accepts 6 and refuses 7.
        hi = probe;
    }
    while (lo < hi) {
        // Rounding up keeps mid above lo; rounding down would repeat forever once hi is lo + 1.
        const int64_t mid = lo + (hi - lo + 1) / 2;
        if (affordable(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return Quote{lo, prefix(stat, rank + lo, data) - base, rank + lo};
}

bool unlocked(const GameState &game, std::string_view stat) {
    const Dict &state = game.state();
    auto cleared = [&](int64_t stage) {
        for (const Value &v : json::list(state, "first_clears"))
            if (json::is_number(v) && json::whole(v) == stage)
                return true;
        return false;
    };
    const int64_t level = json::whole(state, "level", 1);
    if (stat == "crit_chance")
        return level >= CRIT_CHANCE_GATE[0] && cleared(CRIT_CHANCE_GATE[1]);
    if (stat == "crit_multiplier")
        return level >= CRIT_DAMAGE_GATE[0] && cleared(CRIT_DAMAGE_GATE[1]);
    // The name test covers both death_strike stats. The small tolerance accepts a crit chance that
    // floating-point rounding left just under 1.
    if (stat.starts_with("death_strike"))
        return json::whole(json::rec(state, "training"), "crit_chance") >= DEATH_STRIKE_UNLOCK ||
               game._fight_stats().crit_chance >= 1.0 - 0.0000001;
    return true;
}

bool valid_training(const Value &training, const ContentDB *data) {
    const Dict *d = training.if_object();
    if (!d || !d->contains("attack") || !d->contains("health"))
        return false;
    for (const auto &entry : *d) {
        const std::string_view stat = entry.key();
        if (!source_stat(stat))
            return false;
        // training_cap gives 0 for death_strike while its cap is unknown, which would refuse a
        // saved rank above 0, so the main cap is used instead.
        const int64_t most =
            stat == "death_strike" ? death_strike_max(data).value_or(MAIN_LEVELS) : training_cap(stat, data);
        if (!validator_kit::whole_in(&entry.value(), 0.0, double(most)))
            return false;
    }
    return true;
}

int64_t main_value(int64_t n) {
    // 999 reaches one edge and gives 1,998, while 1,000 reaches two and gives 3,000. With five
    // edges k is at most 6, hence the division by 6 in the limit.
    int64_t k = 1;
    for (int64_t edge : {100, 1'000, 10'000, 100'000, 1'000'000})
        if (n >= edge)
            ++k;
    // Ranks stay far below this; a hostile value saturates instead of overflowing.
    constexpr int64_t MAIN_VALUE_LIMIT = INT64_MAX / 6;
    if (n > MAIN_VALUE_LIMIT)
        return INT64_MAX;
    if (n < -MAIN_VALUE_LIMIT)
        return INT64_MIN;
    return n * k;
}

} // namespace growth_rules
