/*
 * Checks how the window kit turns numbers into text: plain numbers, percentages and whole numbers
 * with thousands separators. A single table holds the calls and the texts expected from them, and
 * one loop compares the pairs. The rows cluster around the points where a format changes, such as
 * 1, 100, 10,000 and a million, and around signs, zero, infinity and not-a-number.
 */
#include "ui/window_kit.h"

#include "base/big_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

TEST(WindowKitNumbers, NumberPercentAndGroupedTexts) {
    // Both switches are shared static state that the short forms depend on, so they are set before
    // the table is built.
    BigNumber::abbreviate = true;
    BigNumber::scientific = false;
    // The got texts are computed while the table is being filled; the loop only compares them.
    struct Case {
        const char *name;
        std::string got;
        std::string want;
    };
    using window_kit::_grouped;
    using window_kit::fmt_num;
    using window_kit::fmt_pct;
    // Rounding differs by range: 12.345 rounds to 12.35%, but from 100 the decimals are cut, so
    // 999.99 gives 999% and -150.7 gives -150%. The input 1.005001 sits just above the half,
    // because 1.005 itself is stored slightly below it as a double. The most negative 64-bit value
    // has no positive counterpart in its type, so grouping cannot simply negate it first.
    std::vector<Case> cases = {
        {"num: infinity", fmt_num(INF), "∞"},
        {"num: minus infinity", fmt_num(-INF), "∞"},
        {"num: not a number", fmt_num(std::nan("")), "∞"},
        {"num: zero", fmt_num(0), "0"},
        {"num: two decimals", fmt_num(999.99), "999.99"},
        {"num: trailing zeros dropped", fmt_num(2.5), "2.5"},
        {"num: decimals round to two", fmt_num(1.005001), "1.01"},
        {"num: a value rounding to whole shows no point", fmt_num(3.999), "4"},
        {"num: whole values grouped", fmt_num(1000), "1,000"},
        {"num: the largest below the hand-over", fmt_num(999999), "999,999"},
        {"num: short form from a million", fmt_num(1e6), "1M"},
        {"num: short form keeps a decimal", fmt_num(1234567), "1.2M"},
        {"num: negative whole", fmt_num(-1234), "-1,234"},
        {"num: negative decimals", fmt_num(-1.5), "-1.5"},
        {"num: a negative that rounds to nothing", fmt_num(-0.001), "0"},
        {"num: negative short form", fmt_num(-2.5e6), "-2.5M"},
        {"pct: infinity", fmt_pct(INF), "∞%"},
        {"pct: not a number", fmt_pct(std::nan("")), "∞%"},
        {"pct: zero", fmt_pct(0), "0%"},
        {"pct: zero takes no sign", fmt_pct(0, true), "0%"},
        {"pct: below 1, four decimals", fmt_pct(0.12345), "0.1235%"},
        {"pct: below 1, trailing zeros dropped", fmt_pct(0.5), "0.5%"},
        {"pct: a positive that would show as 0", fmt_pct(0.00004), "<0.0001%"},
        {"pct: with the sign", fmt_pct(0.00004, true), "+<0.0001%"},
        {"pct: a negative that would show as 0", fmt_pct(-0.00004), "0%"},
        {"pct: from 1, two decimals", fmt_pct(12.345), "12.35%"},
        {"pct: from 1, trailing zeros dropped", fmt_pct(12.5), "12.5%"},
        {"pct: 999.99 is whole from 100", fmt_pct(999.99), "999%"},
        {"pct: from 100 a grouped whole number", fmt_pct(1000), "1,000%"},
        {"pct: the largest below the hand-over", fmt_pct(9999.9), "9,999%"},
        {"pct: short form from 10,000", fmt_pct(10000), "10K%"},
        {"pct: short form with the sign", fmt_pct(12345, true), "+12.3K%"},
        {"pct: a positive with the sign", fmt_pct(2.5, true), "+2.5%"},
        {"pct: a negative keeps its minus", fmt_pct(-2.5, true), "-2.5%"},
        {"pct: a negative from 100", fmt_pct(-150.7), "-150%"},
        {"grouped: zero", _grouped(0), "0"},
        {"grouped: two digits", _grouped(12), "12"},
        {"grouped: below 1000", _grouped(999), "999"},
        {"grouped: a short leading group", _grouped(-12345), "-12,345"},
        {"grouped: 1000", _grouped(1000), "1,000"},
        {"grouped: negative", _grouped(-1234567), "-1,234,567"},
        {"grouped: the most negative", _grouped(std::numeric_limits<int64_t>::min()),
         "-9,223,372,036,854,775,808"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.want);
    }
}

} // namespace
