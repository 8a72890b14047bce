// The pack kit's price captions and value badge texts.

#include "base/format.h"
#include "base/json.h"
#include "ui/shop_packs.h"

#include <cmath>

namespace shop_packs {

namespace {

// The first `chars` characters of UTF-8 text, never cutting one in two.
std::string first_chars(std::string_view text, size_t chars) {
    size_t at = 0;
    size_t seen = 0;
    while (at < text.size()) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
            if (seen == chars)
                break;
            ++seen;
        }
        ++at;
    }
    return std::string(text.substr(0, at));
}

} // namespace

std::string shown_price(const Dict &offer, std::string_view store_text, std::string_view locale) {
    if (!store_text.empty())
        return first_chars(store_text, STORE_PRICE_CHARS);
    const double base = json::num(offer, "base_price_usd", 0.0);
    if (!(base > 0.0) || !std::isfinite(base))
        return {};
    if (locale.starts_with("tr")) {
        // std::round rounds halves away from zero.
        const double lira = std::round(base * TRY_FACTOR / 5.0) * 5.0 - 0.01;
        std::string text = fill("%.2f", {lira});
        if (const size_t dot = text.find('.'); dot != std::string::npos)
            text[dot] = ',';
        return text + " TL";
    }
    return fill("$%.2f", {base});
}

std::string value_text(double multiple) {
    if (!(multiple > 0.0) || !std::isfinite(multiple))
        return {};
    // Floored to tenths like the figure itself, so 2.96 never shows as 3.0.
    const double tenths = std::floor(multiple * 10.0 + 1e-9) / 10.0;
    if (!(tenths > 0.0))
        return {};
    return fill("×%.1f", {tenths});
}

} // namespace shop_packs
