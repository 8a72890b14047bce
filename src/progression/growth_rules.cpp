#include "progression/growth_rules.h"

namespace growth_rules {

std::atomic<bool> catalogue_levels{false};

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
