#include "ui/window_kit.h"

#include "base/big_number.h"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace window_kit {

namespace {

// `m` (not negative) with `decimals` decimals, rounded, the integer part grouped and trailing zeros
// and a trailing point dropped.
std::string decimals_text(double m, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, m);
    std::string_view text(buf);
    size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view frac = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    while (!frac.empty() && frac.back() == '0')
        frac.remove_suffix(1);
    uint64_t n = 0;
    for (char c : whole)
        n = n * 10 + uint64_t(c - '0');
    std::string out = _grouped(int64_t(n));
    if (!frac.empty()) {
        out += '.';
        out += frac;
    }
    return out;
}

std::string signed_text(bool negative, std::string text) {
    if (negative && text != "0")
        text.insert(text.begin(), '-');
    return text;
}

} // namespace

std::string _grouped(int64_t n) {
    // The magnitude in unsigned arithmetic, so the most negative value has one too.
    uint64_t m = n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
    return (n < 0 ? "-" : "") + group_thousands(std::to_string(m));
}

std::string fmt_num(double v) {
    if (!std::isfinite(v) || std::fabs(v) >= 1e6)
        return BigNumber::short_text(v);
    if (v == std::floor(v))
        return _grouped(int64_t(v));
    return signed_text(v < 0, decimals_text(std::fabs(v), 2));
}

std::string fmt_pct(double v, bool sign) {
    std::string body;
    double m = std::fabs(v);
    if (!std::isfinite(v) || m >= 10000) {
        body = BigNumber::short_text(v);
    } else if (m >= 100) {
        body = signed_text(v < 0, _grouped(int64_t(m)));
    } else if (m >= 1) {
        body = signed_text(v < 0, decimals_text(m, 2));
    } else if (v == 0) {
        body = "0";
    } else {
        body = decimals_text(m, 4);
        if (body == "0" && v > 0)
            body = "<0.0001";
        body = signed_text(v < 0, body);
    }
    if (sign && v > 0)
        body.insert(body.begin(), '+');
    return body + "%";
}

} // namespace window_kit

namespace window_kit {

bool is_system_screen_title(std::string_view title) {
    for (std::string_view entry : SYSTEM_SCREEN_TITLES)
        if (title == entry ||
            (title.size() > entry.size() && title.starts_with(entry) && title[entry.size()] == ' '))
            return true;
    return false;
}

} // namespace window_kit
