#include "base/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct FillCase {
    const char *tmpl;
    std::vector<FormatArg> args;
    std::string want;
};

// Names each case by its template and what it fills in, so every case is told apart in the test list.
void PrintTo(const FillCase &c, std::ostream *os) {
    *os << '"' << c.tmpl << "\" -> \"" << c.want << '"';
}

class FillTable : public testing::TestWithParam<FillCase> {};

TEST_P(FillTable, FillsAsWritten) {
    const FillCase &c = GetParam();
    EXPECT_EQ(fill(c.tmpl, c.args), c.want);
}

const double INF = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Conversions, FillTable,
    testing::Values(
        // %s: text and numbers
        FillCase{"Hello %s!", {"Mira"}, "Hello Mira!"}, FillCase{"%s", {std::string()}, ""},
        FillCase{"%s|%s|%s", {42, 2.5, 42.0}, "42|2.5|42"}, FillCase{"%s", {1e300}, "1e+300"},
        FillCase{"%s", {0.1}, "0.1"},
        FillCase{"%s", {uint64_t(18446744073709551615u)}, "18446744073709551615"},
        // %d: integers and the whole part of reals, truncated toward zero
        FillCase{"Stage %d", {7}, "Stage 7"}, FillCase{"%d", {-12}, "-12"},
        FillCase{"%d", {std::numeric_limits<int64_t>::min()}, "-9223372036854775808"},
        FillCase{"%d", {2.9}, "2"}, FillCase{"%d", {-2.9}, "-2"}, FillCase{"%d", {-0.5}, "0"},
        FillCase{"%d", {123456789012.0}, "123456789012"}, FillCase{"%d", {1e20}, "100000000000000000000"},
        FillCase{"%d", {9.2233720368547758e18}, "9223372036854776000"}, // 2^63, shortest digits
        // %0Nd: zero padding to a width, the sign first
        FillCase{"stage_%02d_%02d", {1, 15}, "stage_01_15"}, FillCase{"%03d", {1234}, "1234"},
        FillCase{"%05d", {-42}, "-0042"}, FillCase{"%04d", {7.8}, "0007"},
        FillCase{"%010d", {3}, "0000000003"},
        // %.Nf: fixed decimals 0 to 6, rounded
        FillCase{"%.0f", {2.5}, "2"}, FillCase{"%.1f", {0.25}, "0.2"}, FillCase{"%.2f", {1.005}, "1.00"},
        FillCase{"%.2f", {3.14159}, "3.14"}, FillCase{"%.6f", {1.0 / 3}, "0.333333"},
        FillCase{"%.2f", {-0.001}, "0.00"}, FillCase{"%.1f", {-1.25}, "-1.2"},
        FillCase{"%.2f", {12}, "12.00"}, FillCase{"%.0f", {9007199254740993}, "9007199254740993"},
        // %%: a plain percent sign, with or without arguments
        FillCase{"%d%%", {15}, "15%"}, FillCase{" (+%d%%)", {30}, " (+30%)"}, FillCase{"100%%", {}, "100%"},
        // Anything else stays as written and takes no argument
        FillCase{"%x %d", {5}, "%x 5"}, FillCase{"%5d|%s", {"a"}, "%5d|a"},
        FillCase{"%.7f %d", {1}, "%.7f 1"}, FillCase{"%.f", {1.5}, "%.f"},
        FillCase{"%00d %0d", {1}, "%00d %0d"}, FillCase{"%0100d", {1}, "%0100d"},
        FillCase{"%-3s", {"x"}, "%-3s"}, FillCase{"50%", {1}, "50%"}, FillCase{"%", {}, "%"},
        FillCase{"%%d", {1}, "%d"}, FillCase{"%i %u %n", {1}, "%i %u %n"},
        // Too few arguments leave the rest literal; extra arguments are ignored
        FillCase{"%d/%d strikes.", {3}, "3/%d strikes."}, FillCase{"%s and %s", {}, "%s and %s"},
        FillCase{"%d", {1, 2, 3}, "1"},
        // Filled text is never read again as a template
        FillCase{"%s %d", {"%d", 4}, "%d 4"}));

INSTANTIATE_TEST_SUITE_P(
    Mismatches, FillTable,
    testing::Values(
        // A text argument prints as itself under any conversion and still takes its slot.
        FillCase{"%d/%d", {"many", 3}, "many/3"}, FillCase{"%03d", {"x"}, "x"},
        FillCase{"%.2f", {"n/a"}, "n/a"},
        // Non-finite reals print as words, never as digits of a broken cast.
        FillCase{"%d|%d|%d", {NaN, INF, -INF}, "nan|inf|-inf"}, FillCase{"%05d", {INF}, "inf"},
        FillCase{"%.2f", {NaN}, "nan"}, FillCase{"%s %s", {-INF, NaN}, "-inf nan"}));

TEST(Fill, WholePartOfHugeRealsPrintsInFullDigits) {
    std::string gold = fill("%d", {1e300});
    EXPECT_EQ(gold, "1" + std::string(300, '0'));
    EXPECT_EQ(fill("%d", {-1.7976931348623157e308}), "-17976931348623157" + std::string(292, '0'));
    EXPECT_EQ(fill("%d", {1152921504606846976.0}), "1152921504606847000"); // 2^60, shortest digits
    EXPECT_EQ(fill("%d", {1e15 + 0.5}), "1000000000000000");
    EXPECT_EQ(fill("%d", {-123456.75}), "-123456");
}

TEST(Fill, AcceptsEverySizeOfInteger) {
    size_t count = 3;
    long long big = 1LL << 40;
    unsigned u = 4000000000u;
    EXPECT_EQ(fill("%d %d %d %s", {count, big, u, 1.5f}), "3 1099511627776 4000000000 1.5");
}

TEST(TrimmedDecimal, DropsTrailingZerosAndThePoint) {
    const std::tuple<double, int, const char *> rows[] = {
        {1.25, 2, "1.25"}, {5.0, 2, "5"},   {10.1, 2, "10.1"}, {-0.3, 2, "-0.3"},
        {-0.001, 2, "0"},  {0.999, 2, "1"}, {120.0, 0, "120"}, {1e20, 2, "100000000000000000000"},
    };
    for (const auto &[v, decimals, text] : rows) {
        SCOPED_TRACE(v);
        EXPECT_EQ(trimmed_decimal(v, decimals), text);
    }
    EXPECT_EQ(trimmed_decimal(std::nan(""), 2), "nan");
}

} // namespace
