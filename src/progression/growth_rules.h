#pragma once
// Growth rules: the hero's trained stats and levels. For now only what the content database and the
// hero stat recalculation need; the growth issue adds the prices, the training check and the quotes.

#include <atomic>
#include <cstdint>

namespace growth_rules {

// When true, the experience of hero levels comes from the stage curve's level prefix. Set by every
// content load.
extern std::atomic<bool> catalogue_levels;

// n × k, k being 1 plus the number of the edges 100, 1,000, 10,000, 100,000 and 1,000,000 that n reaches.
int64_t main_value(int64_t n);

} // namespace growth_rules
