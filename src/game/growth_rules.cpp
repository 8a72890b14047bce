#include "game/growth_rules.h"

#include "base/validator_kit.h"
#include "game/reference_math.h"

#include <algorithm>

namespace growth_rules {

namespace {
// Until the lore trials supply it, death strike trains as far as the main stats.
constexpr int64_t DEATH_STRIKE_MAX = 2'275'000;
constexpr int64_t MAIN_STAT_CAP = 2'275'000;
constexpr int64_t DEFENSE_PRICES[30] = {20,  24,  28,  33,  39,   46,   54,   64,   76,   89,
                                        105, 124, 146, 172, 203,  240,  283,  334,  394,  465,
                                        548, 647, 763, 901, 1063, 1063, 1063, 1063, 1063, 1063};
} // namespace

bool is_stat(std::string_view stat) {
    return std::find(STATS.begin(), STATS.end(), stat) != STATS.end();
}

double cost(std::string_view stat, int64_t rank) {
    if (!is_stat(stat) || rank < 0)
        return 0.0;
    if (stat == "attack" || stat == "health" || stat == "recovery")
        return reference_math::main_price(rank + 1);
    double (*prefix)(int64_t) = stat == "crit_chance"       ? reference_math::crit_chance_prefix
                                : stat == "crit_multiplier" ? reference_math::crit_power_prefix
                                : stat == "death_strike"    ? reference_math::death_strike_prefix
                                                            : reference_math::death_strike_chance_prefix;
    return std::max(0.0, prefix(rank + 1) - prefix(rank));
}

int64_t training_cap(std::string_view stat) {
    if (stat == "attack" || stat == "health" || stat == "recovery")
        return MAIN_STAT_CAP;
    if (stat == "crit_chance" || stat == "death_strike_chance")
        return 1000;
    if (stat == "crit_multiplier")
        return 10'000;
    if (stat == "death_strike")
        return DEATH_STRIKE_MAX;
    return 0;
}

bool valid_training(const Value &training) {
    const Dict *d = training.if_object();
    if (!d || !d->contains("attack") || !d->contains("health"))
        return false;
    for (const auto &entry : *d) {
        const std::string_view stat = entry.key();
        const int64_t cap = training_cap(stat);
        if (cap == 0)
            return false;
        if (!validator_kit::whole_in(&entry.value(), 0.0, double(cap)))
            return false;
    }
    return true;
}

double prefix(std::string_view stat, int64_t n) {
    if (stat != "defense" || n <= 0)
        return 0.0;
    n = std::min(n, MAIN_STAT_CAP);
    using Wide = __int128;
    Wide sum = 0;
    for (int64_t i = 0; i < std::min<int64_t>(n, 30); ++i)
        sum += DEFENSE_PRICES[i];
    const Wide d = std::max<int64_t>(0, n - 30);
    const Wide s = d * (d - 1) * (2 * d - 1) / 6;
    const Wide q = (s + 3 * (d / 2)) / 4;
    sum += 1063 * d + 18 * d * (d - 1) / 2 + q;
    return double(sum);
}

int64_t main_value(int64_t n) {
    int64_t k = 1;
    for (int64_t edge : {100, 1'000, 10'000, 100'000, 1'000'000})
        if (n >= edge)
            ++k;
    // Ranks stay far below this; a hostile value saturates instead of overflowing.
    constexpr int64_t LIMIT = INT64_MAX / 6;
    if (n > LIMIT)
        return INT64_MAX;
    if (n < -LIMIT)
        return INT64_MIN;
    return n * k;
}

} // namespace growth_rules
