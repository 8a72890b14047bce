/*
 * Checks the two text forms of a double, short_text and grouped, against tables of input and
 * expected string. short_text also depends on two process-wide switches, so its table carries a
 * value for both and the loop sets them before each call; the grouped test leaves them alone. In
 * both forms infinity and NaN come out as the infinity sign.
 */
#include "base/big_number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// The switches are process-wide: every case sets both and the fixture puts the defaults back.
class BigNumberText : public ::testing::Test {
protected:
    // Runs after a failed expectation too, so a switch left changed by one test can't alter the
    // next one in the same process.
    void TearDown() override {
        BigNumber::abbreviate = true;
        BigNumber::scientific = false;
    }
};

constexpr double INF = std::numeric_limits<double>::infinity();

TEST_F(BigNumberText, ShortFormUnderEachSetting) {
    struct Case {
        const char *name;
        double value;
        bool abbreviate;
        bool scientific;
        std::string want;
    };
    // Digits are cut: 1999999 is 1.999999 million and shows as 1.9M, while 1999.9999999 is close
    // enough to 2000 to give 2K. Two-letter units go up by a thousand from aa at 1e15, so az is
    // 1e90 and 1e93 is ba.
    std::vector<Case> cases = {
        {"infinity", INF, true, false, "∞"},
        {"minus infinity", -INF, true, false, "∞"},
        {"not a number", std::nan(""), true, false, "∞"},
        {"zero", 0, true, false, "0"},
        {"below 1000 the whole part", 999.99, true, false, "999"},
        {"1000 is one thousand", 1000, true, false, "1K"},
        {"float error never drops a digit", 1999.9999999, true, false, "2K"},
        {"one decimal", 4100, true, false, "4.1K"},
        {"the decimal is cut, not rounded", 1999999, true, false, "1.9M"},
        {"a negative below 1000 cuts toward zero", -1.5, true, false, "-1"},
        {"a negative that cuts to nothing is 0", -0.5, true, false, "0"},
        {"a negative is the sign and the magnitude", -4100, true, false, "-4.1K"},
        {"millions", 1.5e6, true, false, "1.5M"},
        {"billions", 2.25e9, true, false, "2.2B"},
        {"trillions", 7e12, true, false, "7T"},
        {"first two-letter unit", 1e15, true, false, "1aa"},
        {"second two-letter unit", 1e18, true, false, "1ab"},
        {"after az comes ba", 1e93, true, false, "1ba"},
        {"the largest double", DBL_MAX, true, false, "179.7dt"},
        {"scientific waits for a million", 999999, true, true, "999.9K"},
        {"scientific from a million", 1e6, true, true, "1.00e6"},
        {"scientific mantissa with two decimals", 1130000, true, true, "1.13e6"},
        {"scientific mantissa is cut", 123456789, true, true, "1.23e8"},
        {"scientific negative", -2e7, true, true, "-2.00e7"},
        {"scientific wins over abbreviation off", 5e9, false, true, "5.00e9"},
        {"abbreviation off groups the digits", 1234567.8, false, false, "1,234,567"},
        {"abbreviation off keeps small numbers whole", 999.99, false, false, "999"},
        {"abbreviation off negative", -1234567, false, false, "-1,234,567"},
        {"abbreviation off below the full limit", 1e299, false, false, BigNumber::grouped(1e299)},
        {"always abbreviated at the full limit", BigNumber::FULL_LIMIT, false, false, "1dr"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BigNumber::abbreviate = c.abbreviate;
        BigNumber::scientific = c.scientific;
        EXPECT_EQ(BigNumber::short_text(c.value), c.want);
    }
    // The 1e299 row only compares with grouped, so this looks at the text itself: digits and
    // commas, no unit or exponent. scientific is still false from the last row.
    BigNumber::abbreviate = false;
    EXPECT_EQ(BigNumber::short_text(1e299).find_first_not_of("0123456789,"), std::string::npos);
}

TEST_F(BigNumberText, GroupedDigits) {
    struct Case {
        const char *name;
        double value;
        std::string want;
    };
    // Past 1e15 the sixteenth digit is dropped, not rounded in: 123456789012345|6789 keeps its 5
    // and is filled up with zeros.
    std::vector<Case> cases = {
        {"zero", 0, "0"},
        {"two digits", 12.5, "12"},
        {"no separator below 1000", 999.99, "999"},
        {"a short leading group", 12345, "12,345"},
        {"the whole part of a negative", -1234.9, "-1,234"},
        {"a negative that cuts to nothing is 0", -0.7, "0"},
        {"every digit below 1e15", 999999999999999, "999,999,999,999,999"},
        {"at 1e15", 1e15, "1,000,000,000,000,000"},
        {"above 1e15, 15 significant digits padded", 1234567890123456789.0, "1,234,567,890,123,450,000"},
        {"infinity", INF, "∞"},
        {"not a number", std::nan(""), "∞"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BigNumber::grouped(c.value), c.want);
    }
    std::string huge = BigNumber::grouped(1e300);
    EXPECT_EQ(huge.substr(0, 20), "1,000,000,000,000,00");
    // The search starts behind the leading 1, so a stray digit from the double nearest to 1e300
    // would be found.
    EXPECT_EQ(huge.find_first_not_of("0,", 1), std::string::npos);
    // 1e300 has 301 digits: one leading digit and 100 groups of three, each group with a comma
    // before it.
    EXPECT_EQ(huge.size(), 301 + 100);
}

} // namespace
