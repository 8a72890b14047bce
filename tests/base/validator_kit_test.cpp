// The whole-number test every saved-state check uses: saved counts may come back as reals, so 5 and 5.0
// pass alike, while a fraction, a truth value, a text or a number outside the bounds does not.

#include "base/validator_kit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

TEST(ValidatorKit, WholeNumbersInsideTheirBounds) {
    struct Case {
        const char *name;
        Value value;
        bool whole;
    };
    const Case cases[] = {
        {"an integer", Value(5), true},
        {"a whole real", Value(5.0), true},
        {"an unsigned integer", Value(uint64_t(5)), true},
        {"the lower bound", Value(0), true},
        {"the upper bound as a real", Value(10.0), true},
        {"negative zero", Value(-0.0), true},
        {"a fraction", Value(5.5), false},
        {"below the bounds", Value(-1), false},
        {"above the bounds", Value(10.000001), false},
        {"far above as an unsigned integer", Value(std::numeric_limits<uint64_t>::max()), false},
        {"infinity", Value(std::numeric_limits<double>::infinity()), false},
        {"not a number", Value(std::numeric_limits<double>::quiet_NaN()), false},
        {"a truth value", Value(true), false},
        {"a text", Value("5"), false},
        {"null", Value(nullptr), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(validator_kit::whole_in(&c.value, 0.0, 10.0), c.whole);
    }
    EXPECT_FALSE(validator_kit::whole_in(nullptr, 0.0, 10.0)) << "a missing value";
}
