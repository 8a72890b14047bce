/*
 * Turns a pending offline record into the amounts a claim pays. `amounts` bounds the bonus once,
 * then sends gold through `boosted` as a real and the other keys through `share` as integers, so
 * large whole amounts are not rounded by a double.
 */
#include "rewards/offline_reward.h"

#include "base/format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace offline_reward {

namespace {

constexpr int64_t CURRENCY_CAP = 1'000'000'000'000;
constexpr int64_t XP_CAP = 1'000'000'000'000'000;
constexpr double GOLD_CAP = 1e300;

// A pending xp near 1e15 times 65 × 200 passes int64; 128 bits hold it exactly.
int64_t share(int64_t amount, int64_t factor, int64_t bound) {
    if (amount <= 0)
        return 0;
    // With a bonus of 100 the factor is 65 × 200 = 13,000 and 10 becomes 13; without one it is
    // 6,500 and 10 becomes 6, as the division drops the fraction.
    const __int128 paid = static_cast<__int128>(amount) * factor / 10'000;
    return paid > bound ? bound : static_cast<int64_t>(paid);
}

} // namespace

double boosted(double value, int64_t bonus_percent) {
    if (!std::isfinite(value) || value <= 0.0)
        return 0.0;
    const int64_t bonus = std::clamp<int64_t>(bonus_percent, 0, 1'000'000);
    // A product that overflows to infinity still ends at `GOLD_CAP`.
    return std::clamp(std::floor(value * double(BASE_PERCENT * (100 + bonus)) / 10'000.0), 0.0, GOLD_CAP);
}

std::string bonus_caption(bool ad_free, int64_t bonus_percent) {
    if (bonus_percent == 100)
        return ad_free ? "Claim x2" : "Watch x2";
    return fill(ad_free ? "Claim +%d%%" : "Watch  +%d%%", {bonus_percent});
}

Dict amounts(const Dict &pending, int64_t bonus_percent) {
    const int64_t bonus = std::clamp<int64_t>(bonus_percent, 0, 1'000'000);
    const int64_t factor = BASE_PERCENT * (100 + bonus);
    Dict out;
    if (const Value *g = pending.if_contains("gold"); g && json::is_number(*g)) {
        const double gold = json::number_of(*g).value_or(0.0);
        out["gold"] = boosted(gold, bonus);
    }
    for (const std::string_view key : KEYS) {
        if (key == "gold")
            continue;
        const Value *v = pending.if_contains(key);
        if (!v || !json::is_number(*v))
            continue;
        const int64_t bound = key == "xp" ? XP_CAP : CURRENCY_CAP;
        // Bounded twice: the saved amount before the share, and the result after it, since a
        // factor above 10,000 can lift it past the bound again.
        out[key] = share(std::clamp<int64_t>(json::whole(*v), 0, bound), factor, bound);
    }
    return out;
}

} // namespace offline_reward
