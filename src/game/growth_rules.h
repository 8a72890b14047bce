#pragma once
// Growth rules: the hero's trained stats and levels: their caps, prices and the saved training check.
// The quotes and purchases are the growth runtime's.

#include "base/json.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace growth_rules {

// n × k, k being 1 plus the number of the edges 100, 1,000, 10,000, 100,000 and 1,000,000 that n reaches.
int64_t main_value(int64_t n);

// The highest hero level a save may hold.
inline constexpr int64_t LIMIT = 1'000'000;
// The gold-trained stats.
inline constexpr std::array<std::string_view, 7> STATS = {
    "attack", "health", "recovery", "crit_chance", "crit_multiplier", "death_strike", "death_strike_chance"};
bool is_stat(std::string_view stat);
// Gold price of rank + 1 of a gold-trained stat, from its price curve; 0 for a name that is none.
double cost(std::string_view stat, int64_t rank);

// Cap of a gold-trained stat (0 for a name that is none).
int64_t training_cap(std::string_view stat);
// Every key a gold-trained stat, every value a whole number from 0 to its cap, `attack` and `health`
// present.
bool valid_training(const Value &training);

// Gold price of `n` levels of the retired defense training. Negative `n` prices nothing; a rank past
// the largest training cap is priced at that cap, so the sum stays exact in 128-bit arithmetic.
double prefix(std::string_view stat, int64_t n);

} // namespace growth_rules
