/*
 * Pins down the random generator's exact output, its saved text form and the bounds of its ranged
 * draws. A draw advances a 64-bit state by one step and the narrower draws are cut from that
 * step's output, so a seed or a saved state fixes the values that follow. Several tests rely on
 * this: they start two generators from the same seed, advance them by different calls and compare
 * the states or the results.
 */
#include "base/rng.h"

#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(Rng, FirstOutputsMatchReferenceSplitMix64) {
    Rng zero(0);
    EXPECT_EQ(zero.next_u64(), 0xe220a8397b1dcdafULL);
    EXPECT_EQ(zero.next_u64(), 0x6e789e6aa1b965f4ULL);
    EXPECT_EQ(zero.next_u64(), 0x06c45d188009454fULL);
    Rng one(1);
    EXPECT_EQ(one.next_u64(), 0x910a2dec89025cc1ULL);
    EXPECT_EQ(one.next_u64(), 0xbeeb8da1658eec67ULL);
}

TEST(Rng, DerivedDrawsComeFromOneStep) {
    Rng a(0), b(0);
    EXPECT_EQ(a.randi(), 0xe220a839u);
    // Both draws use the high bits of the same 64-bit output: randi its upper 32, here 0xe220a839,
    // and randf its upper 53, which a double holds exactly before the scaling by 2^-53.
    EXPECT_EQ(b.randf(), static_cast<double>(0xe220a8397b1dcdafULL >> 11) * 0x1.0p-53);
    EXPECT_EQ(a.state(), b.state());
}

TEST(Rng, StateTextRoundTripContinuesTheSameSequence) {
    Rng rng(12345);
    // Stepping on first makes the saved text a state in mid-sequence, not the seed.
    for (int i = 0; i < 5; ++i)
        rng.next_u64();
    const std::string saved = rng.state_text();
    std::vector<uint64_t> expected;
    for (int i = 0; i < 8; ++i)
        expected.push_back(rng.next_u64());

    Rng restored;
    ASSERT_TRUE(restored.set_state_text(saved));
    for (uint64_t want : expected)
        EXPECT_EQ(restored.next_u64(), want);
}

TEST(Rng, StateTextIsSignedDecimal) {
    Rng rng(0xFFFFFFFFFFFFFFFFULL);
    // The 64 bits are written as a signed number: all ones read as -1, and the top bit alone reads
    // as the lowest int64.
    EXPECT_EQ(rng.state_text(), "-1");
    rng.set_state(0x8000000000000000ULL);
    EXPECT_EQ(rng.state_text(), "-9223372036854775808");
    rng.set_state(42);
    EXPECT_EQ(rng.state_text(), "42");
}

TEST(Rng, StateTextAcceptsSignsAndBothEnds) {
    struct Case {
        const char *text;
        uint64_t state;
    };
    const Case cases[] = {
        {"0", 0},
        {"-0", 0},
        {"+17", 17},
        {"007", 7},
        {"-1", 0xFFFFFFFFFFFFFFFFULL},
        {"9223372036854775807", 0x7FFFFFFFFFFFFFFFULL},
        {"-9223372036854775808", 0x8000000000000000ULL},
    };
    for (const Case &c : cases) {
        Rng rng(99);
        EXPECT_TRUE(rng.set_state_text(c.text)) << c.text;
        EXPECT_EQ(rng.state(), c.state) << c.text;
    }
}

TEST(Rng, StateTextRefusalsLeaveTheStateAlone) {
    // The first two lie one past either end of the signed range; the third would fit the unsigned
    // state but is refused all the same.
    const char *refused[] = {
        "9223372036854775808",
        "-9223372036854775809",
        "18446744073709551615",
        "99999999999999999999999",
        "",
        "+",
        "-",
        "12a",
        " 1",
        "1 ",
        "1.0",
        "+-1",
        "--1",
        "0x10",
        "1e5",
    };
    for (const char *text : refused) {
        Rng rng(77);
        EXPECT_FALSE(rng.set_state_text(text)) << '"' << text << '"';
        EXPECT_EQ(rng.state(), 77u) << '"' << text << '"';
    }
    Rng rng(77);
    // The length is passed because a plain C string would end at the zero byte and read as a valid
    // 1. The literal is split so that the 2 does not become part of the escape.
    EXPECT_FALSE(rng.set_state_text(std::string_view("1\0"
                                                     "2",
                                                     3)));
    EXPECT_EQ(rng.state(), 77u);
}

TEST(Rng, RandiRangeCoversBothEndsAndNothingOutside) {
    Rng rng(3);
    bool saw_lo = false, saw_hi = false;
    for (int i = 0; i < 2000; ++i) {
        const int64_t v = rng.randi_range(-2, 2);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 2);
        saw_lo = saw_lo || v == -2;
        saw_hi = saw_hi || v == 2;
    }
    EXPECT_TRUE(saw_lo);
    EXPECT_TRUE(saw_hi);
}

TEST(Rng, RandiRangeEdges) {
    constexpr int64_t MIN = std::numeric_limits<int64_t>::min();
    constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
    Rng rng(5);
    const uint64_t before = rng.state();
    // An empty or single-value range gives lo without drawing.
    EXPECT_EQ(rng.randi_range(7, 7), 7);
    EXPECT_EQ(rng.randi_range(9, 3), 9);
    EXPECT_EQ(rng.state(), before);

    // The full range takes the raw draw as the offset from lo; no overflow on the way.
    Rng copy(5);
    // Adding an offset to MIN modulo 2^64 flips just the top bit, hence the xor in the expected
    // value.
    EXPECT_EQ(rng.randi_range(MIN, MAX), static_cast<int64_t>(copy.next_u64() ^ 0x8000000000000000ULL));
    // Ranges touching the extremes stay inside them.
    for (int i = 0; i < 100; ++i) {
        EXPECT_GE(rng.randi_range(MAX - 1, MAX), MAX - 1);
        EXPECT_LE(rng.randi_range(MIN, MIN + 1), MIN + 1);
        const int64_t wide = rng.randi_range(MIN + 1, MAX);
        EXPECT_GT(wide, MIN);
    }
}

TEST(Rng, RandiRangeDrawsExactlyOnce) {
    Rng a(11), b(11);
    a.randi_range(0, 1000000);
    b.next_u64();
    EXPECT_EQ(a.state(), b.state());
}

TEST(Rng, RandfStaysInHalfOpenUnitAndRangeScales) {
    Rng rng(8);
    for (int i = 0; i < 1000; ++i) {
        const double f = rng.randf();
        ASSERT_GE(f, 0.0);
        ASSERT_LT(f, 1.0);
    }
    // A state whose next output is 0 gives exactly 0.
    Rng zero_next(0 - 0x9E3779B97F4A7C15ULL);
    // The step adds the constant first, which wraps this state to 0, and the mixing turns 0 into
    // 0.
    EXPECT_EQ(zero_next.randf(), 0.0);

    Rng x(21), y(21);
    EXPECT_DOUBLE_EQ(x.randf_range(10.0, 20.0), 10.0 + 10.0 * y.randf());
}

} // namespace
