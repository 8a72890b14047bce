/*
 * Turns draw counts, odds and prices into the short lists and strings the summon windows show,
 * keeping no state between calls; the percentage text builds on the two-decimal text, and both
 * drop spare zeros through one file-local helper.
 */
#include "ui/summon_counts.h"

#include "base/big_number.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace summon_counts {

std::vector<int64_t> repeat_counts(const std::vector<int64_t> &public_counts, int64_t drawn,
                                   const std::vector<int64_t> &packs) {
    std::vector<int64_t> out;
    if (std::find(public_counts.begin(), public_counts.end(), drawn) != public_counts.end())
        out.push_back(drawn);
    std::vector<int64_t> rest;
    for (int64_t p : packs)
        if (p != drawn)
            rest.push_back(p);
    // `drawn` fills one of the two places when it is offered. With 10 offered and packs 10, 30,
    // 100, `rest` is 30, 100 and `from` is 1, so the result is 10, 100.
    const size_t wanted = 2 - out.size();
    const size_t from = rest.size() > wanted ? rest.size() - wanted : 0;
    out.insert(out.end(), rest.begin() + std::ptrdiff_t(from), rest.end());
    std::sort(out.begin(), out.end());
    return out;
}

namespace {

std::string trimmed(std::string text) {
    // Whole numbers leave here, or "100" would lose its zeros and read "1".
    if (text.find('.') == std::string::npos)
        return text;
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

} // namespace

std::string two_decimals(double value) {
    if (!std::isfinite(value))
        return "0";
    char buf[64];
    if (std::fabs(value) >= 0.01) {
        std::snprintf(buf, sizeof buf, "%.2f", value);
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.6f", value);
    const std::string text = trimmed(buf);
    // -0.0000001 prints as "-0.000000" and trims to "-0", which must read as zero.
    return text == "-0" || text.empty() ? "0" : text;
}

std::string pct_text(double value) {
    return trimmed(two_decimals(value)) + "%";
}

std::string short_num(double n) {
    return std::fabs(n) < 10000 ? BigNumber::grouped(n) : BigNumber::short_text(n, true);
}

} // namespace summon_counts
