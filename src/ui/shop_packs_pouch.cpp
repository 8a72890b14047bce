// The pack kit's offer subtitles, offer tile sizes and texts, and the icon trimming rectangle.

#include "base/json.h"
#include "ui/shop_packs.h"

#include <algorithm>

namespace shop_packs {

std::string_view offer_subtitle(const Dict &offer) {
    // A stage offer gets its subtitle here whatever its trigger says.
    if (json::text(offer, "kind") == "stage")
        return STAGE_SUBTITLE;
    const Dict &trigger = json::rec(offer, "trigger");
    const std::string type = json::text(trigger, "type");
    for (const Subtitle &s : SUBTITLES)
        if (s.trigger == type)
            return s.text;
    return {};
}

int tile_icon_size(int width, int given) {
    if (given > 0)
        return given;
    // Integer arithmetic: width 150 gives 102, and the cap of 118 is reached from width 174. At
    // 130 or less the fixed 72 applies.
    if (width > 130)
        return std::min(118, width * 68 / 100);
    return 72;
}

std::string tile_name_cut(std::string_view name) {
    // Cuts only a closing bracketed part: "Pouch (Large)" becomes "Pouch". A name that would be
    // left empty stays whole.
    const size_t open = name.rfind(" (");
    if (open == std::string_view::npos || open == 0 || !name.ends_with(')'))
        return std::string(name);
    return std::string(name.substr(0, open));
}

std::string tile_count_text(const Dict &reward, bool own_icon, bool abbreviated) {
    if (own_icon)
        return "+" + card_amount(reward, abbreviated);
    if (hero_type(json::text(reward, "type")))
        return amount_text(reward, abbreviated);
    return card_amount(reward, abbreviated);
}

PixelRect trim_rect(int width, int height, std::span<const uint8_t> rgba) {
    const PixelRect whole{0, 0, width, height};
    // The exact length check keeps the pixel index below within the buffer, at four bytes a pixel
    // with alpha last.
    if (width <= 0 || height <= 0 || width > TRIM_MAX_SIDE || height > TRIM_MAX_SIDE ||
        rgba.size() != size_t(width) * size_t(height) * 4)
        return whole;
    // The bounds start inverted so the first pixel that is not fully transparent sets all four;
    // right stays -1 when there is none.
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return whole;
    // Both bounds are inclusive, hence the 1: columns 3 to 7 are 5 wide.
    const PixelRect cut{left, top, right - left + 1, bottom - top + 1};
    if (double(cut.w) * double(cut.h) >= TRIM_KEEP_SHARE * double(width) * double(height))
        return whole;
    return cut;
}

} // namespace shop_packs
