#include "game/growth_rules.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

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

} // namespace
