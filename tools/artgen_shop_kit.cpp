// Each picture is a colour function over the picture in units (x, y from -1 to 1, y down), sampled
// four times a pixel for soft edges. Chests, headers and pack art take a tint of their own so that
// kinds and themes can be told apart at a glance.

#include "artgen_shop_kit.h"

#include "artgen_files.h"
#include "engine/image.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

namespace artgen_shop_kit {

namespace {

using Paint = std::function<Color(float x, float y)>;
struct Picture {
    std::string path;
    int w, h;
    Paint paint;
};

constexpr std::string_view CHESTS = "assets/presentation/icons/offers/";
constexpr std::string_view HEADERS = "assets/presentation/offers/";
constexpr std::string_view FLOW = "assets/presentation/offers/flow_b/";

Color hex(uint32_t v, float a = 1) {
    return Color(float(v >> 16 & 0xff) / 255, float(v >> 8 & 0xff) / 255, float(v & 0xff) / 255, a);
}
Color none() {
    return Color(0, 0, 0, 0);
}
Color scaled(Color c, float k) {
    return Color(std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a);
}

Image render(const Picture &p) {
    return artgen_files::painted(p.w, p.h, p.paint);
}

// A chest in `body` wood with gold bands and a lock, inside a clear margin so icons can be trimmed.
Paint chest(uint32_t body) {
    return [body](float x, float y) {
        if (std::abs(x) > 0.8f || y < -0.6f || y > 0.75f)
            return none();
        if (std::abs(x) < 0.11f && y > -0.1f && y < 0.22f)
            return hex(0xffd660);
        if (std::abs(y + 0.05f) < 0.06f || std::abs(std::abs(x) - 0.55f) < 0.07f)
            return hex(0xdea83c);
        if (y < -0.05f && y < -0.6f + 0.25f * (1 - x * x))
            return none();
        return y < -0.05f ? scaled(hex(body), 1.2f) : hex(body);
    };
}

// A round pouch or brazier of `tint` with a lighter mouth.
Paint pouch(uint32_t tint) {
    return [tint](float x, float y) {
        const float r = std::hypot(x, (y - 0.15f) * 1.1f);
        if (y < -0.55f && std::abs(x) < 0.3f && y > -0.8f)
            return scaled(hex(tint), 1.4f);
        if (r > 0.7f)
            return none();
        return r < 0.25f ? scaled(hex(tint), 1.3f) : hex(tint);
    };
}

// A spark: a four-pointed star of `tint`.
Paint spark(uint32_t tint) {
    return [tint](float x, float y) {
        const float star = std::abs(x) * std::abs(y) * 6 + std::hypot(x, y) * 0.6f;
        return star < 0.5f ? hex(tint) : none();
    };
}

// A wide header band of `tint` that darkens downwards.
Paint header(uint32_t tint) {
    return [tint](float, float y) { return scaled(hex(tint), 0.55f + 0.45f * (1 - (y + 1) / 2)); };
}

// A nine-slice plate: a rim of `rim` around a fill of `fill`, `edge` units deep.
Paint plate(uint32_t fill, uint32_t rim, float edge_x, float edge_y) {
    return [=](float x, float y) {
        if (std::abs(x) > 1 - edge_x || std::abs(y) > 1 - edge_y)
            return hex(rim);
        return y < 0 ? scaled(hex(fill), 1.15f) : hex(fill);
    };
}

// The no-ads mark: a red ring struck through.
Color no_ads(float x, float y) {
    const float r = std::hypot(x, y);
    if (r > 0.62f && r < 0.8f)
        return hex(0xe0352b);
    if (r < 0.62f && std::abs(x - y) < 0.14f)
        return hex(0xe0352b);
    if (r < 0.62f)
        return hex(0xf1e6cb);
    return none();
}

// The Ember Key: an orange bow and a shaft with two teeth.
Color ember_key(float x, float y) {
    if (std::hypot(x + 0.4f, y + 0.35f) < 0.32f)
        return std::hypot(x + 0.4f, y + 0.35f) < 0.14f ? none() : hex(0xe89a2a);
    if (y > -0.45f && y < -0.25f && x > -0.15f && x < 0.8f)
        return hex(0xe89a2a);
    if (x > 0.45f && x < 0.6f && y > -0.3f && y < 0.05f)
        return hex(0xd9822b);
    if (x > 0.7f && x < 0.82f && y > -0.3f && y < 0.0f)
        return hex(0xd9822b);
    return none();
}

std::vector<Picture> pictures() {
    std::vector<Picture> out;
    const std::string chests(CHESTS), headers(HEADERS), flow(FLOW);
    out.push_back({chests + "chest.png", 128, 128, chest(0x84502a)});
    const std::pair<const char *, uint32_t> kinds[] = {
        {"day", 0x3f8f5c},   {"week", 0x3d6fa8},  {"month", 0x7a4fa8},      {"starter", 0x8a4a2a},
        {"stage", 0x9a6a34}, {"timed", 0xa83a2a}, {"event_pack", 0x2f8a86},
    };
    for (const auto &[kind, tint] : kinds)
        out.push_back({chests + "chest_" + kind + ".png", 128, 128, chest(tint)});
    out.push_back({chests + "no_ads.png", 96, 96, no_ads});
    out.push_back({chests + "ember_key_v2.png", 64, 64, ember_key});
    const std::pair<const char *, uint32_t> themes[] = {
        {"water", 0x3f8ae6}, {"fire", 0xe8602a},   {"wind", 0x2fc29c},  {"earth", 0xe2aa3a},
        {"focus", 0x4d73e6}, {"hunter", 0xd23a2a}, {"ember", 0xd9822b}, {"stage", 0xc9913f},
    };
    for (const auto &[theme, tint] : themes)
        out.push_back({headers + "header_" + theme + ".png", 320, 96, header(tint)});
    out.push_back({flow + "region_chest.png", 160, 160, chest(0x9a6a34)});
    out.push_back({flow + "chest_gold_weekly.png", 160, 160, chest(0xc9913f)});
    out.push_back({flow + "chest_jade_card.png", 160, 160, chest(0x2f9a6a)});
    out.push_back({flow + "coffer_week_card.png", 160, 160, chest(0x4d6fa8)});
    out.push_back({flow + "pouch_diamond.png", 160, 160, pouch(0x4d9df0)});
    out.push_back({flow + "brazier_ember.png", 160, 160, pouch(0xd9822b)});
    out.push_back({flow + "splinter_pouch.png", 160, 160, pouch(0x8a8a9a)});
    out.push_back({flow + "ascent_fund.png", 160, 160, pouch(0xe2aa3a)});
    out.push_back({flow + "ember_spark.png", 128, 128, spark(0xffb238)});
    out.push_back({flow + "price_plate.png", 96, 48, plate(0xb8682a, 0x6a3010, 8.0f / 48, 8.0f / 24)});
    out.push_back({flow + "card_frame.png", 128, 128, plate(0x2a1a10, 0xd9822b, 6.0f / 64, 6.0f / 64)});
    out.push_back(
        {flow + "offer_title_plaque.png", 240, 96, plate(0x3a1e10, 0xc9913f, 12.0f / 120, 10.0f / 48)});
    out.push_back({flow + "calendar_strip.png", 150, 44, plate(0x3a2214, 0xd9822b, 4.0f / 75, 4.0f / 22)});
    out.push_back({flow + "ribbon_plate_x2.png", 320, 64, plate(0xa8402a, 0x6a1a0a, 8.0f / 160, 6.0f / 32)});
    return out;
}

} // namespace

std::vector<std::string> paths() {
    return artgen_files::paths_of(pictures());
}

int write(const std::string &root) {
    return artgen_files::save_missing(root, pictures(), [](const Picture &p) { return render(p); });
}

} // namespace artgen_shop_kit
