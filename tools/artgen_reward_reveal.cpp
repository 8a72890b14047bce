// Each picture is a colour function over the picture in units (x, y from -1 to 1, y down) that
// answers a colour with its coverage in alpha, sampled four times a pixel for soft edges.

#include "artgen_reward_reveal.h"
#include "artgen_files.h"

#include "base/files.h"
#include "engine/image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string_view>
#include <vector>

namespace artgen_reward_reveal {

namespace {

constexpr const char *STAMP_DIR = "assets/presentation/offers";
constexpr const char *STAMP = ".artgen";

using Paint = std::function<Color(float x, float y)>;
struct Picture {
    std::string_view path;
    int w, h;
    Paint paint;
};

Color rgb(int r, int g, int b, float a = 1) {
    return Color(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, a);
}
Color none() {
    return Color(0, 0, 0, 0);
}
float ramp(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

Image render(const Picture &p) {
    return artgen_files::painted(p.w, p.h, p.paint);
}

// A gold ribbon with swallow-tailed ends, the band in its upper three quarters.
Color ribbon(float x, float y) {
    const float tail = std::abs(x) > 0.82f ? 0.25f * (1 - std::abs(std::abs(y) - 0.1f) * 4) : 0;
    if (std::abs(x) > 0.98f - tail || y < -0.9f || y > 0.55f)
        return none();
    const bool edge = y < -0.78f || y > 0.42f;
    return edge ? rgb(122, 74, 22) : rgb(214, 150, 52);
}

// A chest: a dark wooden body, a lid, gold bands and a lock.
Color chest(float x, float y) {
    if (std::abs(x) > 0.9f || y < -0.75f || y > 0.9f)
        return none();
    if (std::abs(x) < 0.12f && y > -0.1f && y < 0.25f)
        return rgb(255, 214, 96);
    if (std::abs(y + 0.05f) < 0.06f || std::abs(std::abs(x) - 0.6f) < 0.07f)
        return rgb(222, 168, 60);
    if (y < -0.05f) {
        const float lid = -0.75f + 0.25f * (1 - x * x);
        return y < lid ? none() : rgb(132, 78, 40);
    }
    return rgb(104, 60, 30);
}

// A frame 6 px deep around a clear centre: the gold plate's rim.
Color plate_frame(float x, float y) {
    const float ex = 1 - 6.0f / 32, ey = 1 - 6.0f / 20;
    if (std::abs(x) < ex && std::abs(y) < ey)
        return none();
    const bool light = y < 0 || x < 0;
    return light ? rgb(255, 226, 132) : rgb(150, 96, 24);
}

Color halo(float x, float y) {
    const float r = std::hypot(x, y);
    return Color(1, 0.95f, 0.8f, ramp(1 - r) * ramp(1 - r));
}

Color rays(float x, float y) {
    const float r = std::hypot(x, y);
    const float angle = std::atan2(y, x);
    const float beam = std::pow(std::abs(std::cos(angle * 6)), 6.0f);
    return Color(1, 0.92f, 0.7f, ramp(beam * ramp(1 - r) * 1.4f));
}

Color sparkle(float x, float y) {
    const float cross = std::max(ramp(1 - std::abs(x) * 6) * ramp(1 - std::abs(y)),
                                 ramp(1 - std::abs(y) * 6) * ramp(1 - std::abs(x)));
    return Color(1, 1, 0.9f, ramp(cross * 1.5f));
}

// A twelve-pointed burst in crimson with a gold rim: the value sticker under its white text.
Color value_star(float x, float y) {
    const float r = std::hypot(x, y);
    const float angle = std::atan2(y, x);
    const float edge = 0.8f + 0.16f * std::cos(angle * 12);
    if (r > edge)
        return none();
    if (r > edge - 0.1f)
        return rgb(255, 204, 82);
    const float lit = ramp(0.5f - y * 0.5f);
    return rgb(int(150 + 70 * lit), int(18 + 24 * lit), int(24 + 16 * lit));
}

// A gold plate with rounded corners, a dark rim 3 px deep and a lighter top half: the price
// button's face, stretched by its middle.
Color price_plate(float x, float y) {
    constexpr float W = 48, H = 24; // half the picture, in pixels
    const float px = std::abs(x) * W, py = std::abs(y) * H;
    constexpr float CORNER = 8;
    const float cx = std::max(px - (W - CORNER), 0.0f), cy = std::max(py - (H - CORNER), 0.0f);
    const float d = std::hypot(cx, cy);
    if (d > CORNER)
        return none();
    const float inset = std::min({W - px, H - py, CORNER - d});
    if (inset < 3)
        return rgb(122, 72, 14);
    if (y < 0)
        return rgb(255, 214, int(96 + 60 * ramp(-y)));
    return rgb(232, 160, 40);
}

// Glyphs on a 48 px square: the claim (an open hand under a coin), the retry (a turning arrow).
Color glyph_claim(float x, float y) {
    if (std::hypot(x, y + 0.35f) < 0.3f)
        return rgb(255, 210, 58);
    if (y > 0.2f && y < 0.6f && std::abs(x) < 0.7f - (y - 0.2f) * 0.5f)
        return rgb(241, 230, 203);
    return none();
}

Color glyph_retry(float x, float y) {
    const float r = std::hypot(x, y);
    const float angle = std::atan2(y, x);
    if (r > 0.5f && r < 0.72f && angle > -2.4f)
        return rgb(183, 184, 179);
    if (x > -0.95f && x < -0.3f && y < -0.25f && y > -0.95f && (x + 0.3f) > (y + 0.95f) * -0.95f)
        return rgb(183, 184, 179);
    return none();
}

std::vector<Picture> pictures() {
    return {
        {"assets/presentation/ui/icons_px/glyph_claim.png", 48, 48, glyph_claim},
        {"assets/presentation/ui/icons_px/glyph_retry.png", 48, 48, glyph_retry},
        {"assets/presentation/icons/events/rewards_ribbon.png", 164, 54, ribbon},
        {"assets/presentation/icons/events/flow_reveal_chest.png", 160, 120, chest},
        {"assets/presentation/icons/events/gold_plate_frame.png", 64, 40, plate_frame},
        {"assets/presentation/offers/fx_halo.png", 128, 128, halo},
        {"assets/presentation/offers/fx_rays.png", 128, 128, rays},
        {"assets/presentation/offers/fx_ribbon.png", 160, 39, ribbon},
        {"assets/presentation/offers/sparkle.png", 16, 16, sparkle},
        {"assets/presentation/offers/flow_b/value_star.png", 128, 128, value_star},
        {"assets/presentation/offers/flow_b/price_plate_gold.png", 96, 48, price_plate},
    };
}

} // namespace

int write(const std::string &root) {
    const std::vector<Picture> all = pictures();
    for (const Picture &p : all) {
        const std::filesystem::path file = std::filesystem::path(root) / p.path;
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (!render(p).save_png(file.string())) {
            std::fprintf(stderr, "artgen: cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    RealFileSystem stamp_dir((std::filesystem::path(root) / STAMP_DIR).string());
    if (FileResult stamped = stamp_dir.write_text(STAMP, std::to_string(all.size()) + "\n"); !stamped) {
        std::fprintf(stderr, "artgen: %s\n", stamped.error.c_str());
        return 1;
    }
    return 0;
}

} // namespace artgen_reward_reveal
