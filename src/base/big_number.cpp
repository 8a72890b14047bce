/*
 * Turns doubles into short or grouped number texts. `short_text` works on the magnitude and picks
 * plain digits, scientific form, grouped digits or a unit. For units and scientific form,
 * `exponent` finds the power of ten and the cached table gives the divisor. Digits are cut, not
 * rounded up, and `with_sign` puts the minus back last.
 */
#include "base/big_number.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::string_view INFINITY_TEXT = "\u221e";
constexpr int MAX_TEN = 308;
// "K" .. "T", then 26 × 26 two-letter units.
constexpr int LETTER_UNITS = 26 * 26;
constexpr std::array<const char *, 5> NAMED_UNITS = {"", "K", "M", "B", "T"};

// Every power of ten a double holds, each the nearest double to the exact power (strtod rounds
// correctly; repeated multiplication would drift past 1e22).
const std::array<double, MAX_TEN + 1> &powers_of_ten() {
    static const auto table = [] {
        std::array<double, MAX_TEN + 1> t{};
        for (int e = 0; e <= MAX_TEN; ++e) {
            std::string text = "1e" + std::to_string(e);
            t[size_t(e)] = std::strtod(text.c_str(), nullptr);
        }
        return t;
    }();
    return table;
}

// The largest e with 10^(step·e) <= m, for m >= 1.
int exponent(double m, int step) {
    const auto &p = powers_of_ten();
    // The logarithm is only a first guess and can miss by one near a power of ten, so the two
    // loops correct it against the table. For 1,500,000 and step 3 it gives 6 / 3 = 2, meaning
    // 10^6.
    int e = std::clamp(int(std::floor(std::log10(m))) / step, 0, MAX_TEN / step);
    while (e < MAX_TEN / step && p[size_t((e + 1) * step)] <= m)
        ++e;
    while (e > 0 && p[size_t(e * step)] > m)
        --e;
    return e;
}

std::string with_sign(bool negative, std::string text) {
    // A magnitude cut to zero loses its sign, so -0.4 reads "0" and not "-0".
    if (negative && text != "0")
        text.insert(text.begin(), '-');
    return text;
}

std::string scientific_text(double m) {
    int e = exponent(m, 1);
    double mantissa = m / powers_of_ten()[size_t(e)];
    // 1,234,567 has exponent 6 and mantissa 1.234567, which gives 123 hundredths and "1.23e6". The
    // cap at 999 keeps a product that rounds up to 1000 from printing two digits before the point.
    int64_t hundredths = std::min<int64_t>(999, int64_t(std::floor(mantissa * 100)));
    std::string out = std::to_string(hundredths / 100) + ".";
    out += char('0' + hundredths / 10 % 10);
    out += char('0' + hundredths % 10);
    return out + "e" + std::to_string(e);
}

} // namespace

std::string BigNumber::short_text(double value) {
    return short_text(value, abbreviate);
}

std::string BigNumber::short_text(double value, bool abbreviated) {
    if (!std::isfinite(value))
        return std::string(INFINITY_TEXT);
    bool negative = value < 0;
    double m = std::fabs(value);
    // Float error must never drop a digit (1,999.9999999 reads "2K"): the branch, the unit and the
    // cut all follow from the magnitude raised by a hair.
    double raised = m * (1 + 1e-9);
    // Near the largest double the raise overflows to infinity; the plain magnitude is kept then.
    if (std::isfinite(raised))
        m = raised;
    if (m < 1000)
        return with_sign(negative, std::to_string(int64_t(m)));
    if (scientific && m >= 1e6)
        return with_sign(negative, scientific_text(m));
    // The grouped form takes the original value, because the raise would show in full digits:
    // 5,000,000,000 would read 5,000,000,005.
    if (!abbreviated && m < FULL_LIMIT)
        return grouped(value);
    int unit = exponent(m, 3);
    double in_unit = m / powers_of_ten()[size_t(unit * 3)];
    // 1,234,567 is unit 2 with 1.234567 in it, so 12 tenths and "1.2M". The cap holds the number
    // at 999.9 of its unit.
    int64_t tenths = std::min<int64_t>(9999, int64_t(std::floor(in_unit * 10)));
    std::string out = std::to_string(tenths / 10);
    if (tenths % 10 != 0) {
        out += '.';
        out += char('0' + tenths % 10);
    }
    if (unit < int(NAMED_UNITS.size())) {
        // Units past "T" count in base 26: 1e15 is unit 5, letters 0, "aa"; 1e93 is unit 31,
        // letters 26, "ba".
        out += NAMED_UNITS[size_t(unit)];
    } else if (int letters = unit - int(NAMED_UNITS.size()); letters < LETTER_UNITS) {
        out += char('a' + letters / 26);
        out += char('a' + letters % 26);
    } else {
        return with_sign(negative, scientific_text(m));
    }
    return with_sign(negative, out);
}

std::string BigNumber::grouped(double value) {
    if (!std::isfinite(value))
        return std::string(INFINITY_TEXT);
    bool negative = value < 0;
    double m = std::floor(std::fabs(value));
    if (m < 1e15)
        return with_sign(negative, group_thousands(std::to_string(uint64_t(m))));
    // The exact decimal value of the double, then its first 15 digits.
    char buf[400];
    // The largest double has 309 digits before the point, so the buffer holds any finite value.
    auto res = std::to_chars(buf, buf + sizeof buf, m, std::chars_format::fixed, 0);
    std::string digits(buf, res.ptr);
    // The value is at least 1e15 here and so has 16 digits or more, which keeps the start of the
    // fill inside the string.
    std::fill(digits.begin() + 15, digits.end(), '0');
    return with_sign(negative, group_thousands(digits));
}

std::string group_thousands(std::string_view digits) {
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        // "1234567" gets its commas where 6 and 3 digits remain. The test for the first position
        // keeps "123" from starting with one.
        if (i != 0 && (digits.size() - i) % 3 == 0)
            out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}
