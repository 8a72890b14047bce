#pragma once
// The one filler for the game's "%" templates. Text from content, translations or a server is only
// ever filled here, never handed to printf-style functions.
//
// Understood: %s, %d, %0Nd, %.Nf (N from 0 to 6) and %%. Any other sequence stays as written, and
// conversions past the last argument stay literal. %d takes a whole number or a real; a real prints
// its whole part in full digits (gold reaches 1e300), never through an integer cast. %0Nd takes a
// width of 1 to 99, %.Nf a precision of 0 to 6.
//
// Mismatched arguments never break the text: a text argument prints as itself under any conversion;
// %s of a number prints it (reals as their shortest decimal); NaN and infinities print as "nan",
// "inf" and "-inf".

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct FormatArg {
    std::variant<std::string, int64_t, uint64_t, double> value;
    FormatArg(std::string_view s) : value(std::string(s)) {}
    FormatArg(const std::string &s) : value(s) {}
    FormatArg(const char *s) : value(std::string(s ? s : "")) {}
    FormatArg(int v) : value(int64_t(v)) {}
    FormatArg(long v) : value(int64_t(v)) {}
    FormatArg(long long v) : value(int64_t(v)) {}
    FormatArg(unsigned v) : value(int64_t(v)) {}
    FormatArg(unsigned long v) : value(uint64_t(v)) {}
    FormatArg(unsigned long long v) : value(uint64_t(v)) {}
    FormatArg(double v) : value(v) {}
    FormatArg(float v) : value(double(v)) {}
};

std::string fill(std::string_view tmpl, std::initializer_list<FormatArg> args);
std::string fill(std::string_view tmpl, const std::vector<FormatArg> &args);

// `v` with `decimals` decimals (0 to 6), rounded, then trailing zeros and a trailing point dropped:
// 1.25, 5, 10.1. A value that rounds to zero prints "0", never "-0"; NaN and infinities as above.
std::string trimmed_decimal(double v, int decimals = 2);
