// Each icon is a shape given as "is this point inside", sampled four times a pixel for soft edges,
// filled with a vertical shade of its colour and rimmed with a darker line.

#include "artgen_gain_icons.h"

#include "base/files.h"
#include "engine/image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>

namespace artgen_gain_icons {

namespace {

constexpr const char *STAMP_DIR = "assets/presentation/ui/icons_px";
constexpr const char *STAMP = ".artgen";

// Points in units of the icon, centred: x and y from -1 to 1, y down.
using Shape = std::function<bool(float x, float y)>;

struct Icon {
    std::string_view path;
    Color fill;
    Shape inside;
};

Color rgb(int r, int g, int b) {
    return Color(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f);
}

bool in_polygon(float x, float y, std::initializer_list<std::pair<float, float>> points) {
    const std::vector<std::pair<float, float>> p(points);
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const auto [xi, yi] = p[i];
        const auto [xj, yj] = p[j];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            in = !in;
    }
    return in;
}

bool coin(float x, float y) {
    const float r = std::hypot(x, y);
    // A disc with an engraved ring.
    return r < 0.82f && !(r > 0.52f && r < 0.62f);
}

bool star(float x, float y) {
    const float r = std::hypot(x, y);
    const float a = std::atan2(y, x) + std::numbers::pi_v<float> / 2;
    // Five points: the radius swings between the tips and the notches.
    const float k = std::cos(5.0f * a);
    return r < 0.42f + 0.42f * std::max(0.0f, k) * std::max(0.0f, k) + 0.04f;
}

bool splinter(float x, float y) {
    return in_polygon(x, y, {{0.05f, -0.9f}, {0.42f, -0.1f}, {0.0f, 0.9f}, {-0.4f, 0.05f}});
}

bool sigil(float x, float y) {
    const float r = std::hypot(x, y);
    const bool ring = r > 0.6f && r < 0.82f;
    const bool bar =
        (std::abs(x) < 0.12f && std::abs(y) < 0.6f) || (std::abs(y) < 0.12f && std::abs(x) < 0.6f);
    return ring || bar;
}

bool drop(float x, float y) {
    // A round bottom under a point at the top.
    if (y > 0.15f)
        return std::hypot(x, y - 0.15f) < 0.62f;
    return std::abs(x) < 0.62f * (y + 0.9f) / 1.05f;
}

bool ingot(float x, float y) {
    return in_polygon(x, y, {{-0.5f, -0.45f}, {0.5f, -0.45f}, {0.85f, 0.45f}, {-0.85f, 0.45f}});
}

bool leaf(float x, float y) {
    // Two arcs meeting at the tips, tilted, with a stem below.
    const float c = std::cos(0.6f), s = std::sin(0.6f);
    const float u = x * c - y * s, v = x * s + y * c;
    const bool blade =
        std::hypot(u, v - 0.55f) < 0.95f && std::hypot(u, v + 0.55f) < 0.95f && std::abs(u) < 0.8f;
    const bool stem = std::abs(u) < 0.07f && v > 0.0f && v < 0.95f;
    const bool vein = std::abs(v) < 0.04f && std::abs(u) < 0.6f;
    return (blade && !vein) || stem;
}

// A trunk under a round crown with two gaps for branches.
bool tree(float x, float y) {
    const bool trunk = std::abs(x) < 0.13f + 0.12f * std::max(0.0f, y - 0.6f) && y > 0.05f && y < 0.9f;
    const bool crown = std::hypot(x, y + 0.25f) < 0.62f && !(std::abs(x) < 0.05f && y > -0.05f);
    return trunk || crown;
}

// A four-pointed glint.
bool glint(float x, float y) {
    const float ax = std::abs(x), ay = std::abs(y);
    return std::sqrt(ax) + std::sqrt(ay) < 1.0f;
}

bool candle(float x, float y) {
    // A wax stick with a flame over its wick.
    const bool body = std::abs(x) < 0.3f && y > -0.2f && y < 0.88f;
    const bool flame = std::hypot(x * 1.6f, y + 0.52f) < 0.3f ||
                       in_polygon(x, y, {{0.0f, -0.95f}, {0.17f, -0.55f}, {-0.17f, -0.55f}});
    return body || flame;
}

bool flask(float x, float y) {
    // A round flask with a short neck and a stopper.
    const bool bowl = std::hypot(x, y - 0.22f) < 0.62f;
    const bool neck = std::abs(x) < 0.2f && y > -0.72f && y < -0.2f;
    const bool stopper = std::abs(x) < 0.3f && y > -0.9f && y < -0.72f;
    return bowl || neck || stopper;
}

bool shield(float x, float y) {
    // A kite shield: a flat top, straight sides, a point below.
    return in_polygon(x, y, {{-0.7f, -0.8f}, {0.7f, -0.8f}, {0.7f, 0.1f}, {0.0f, 0.92f}, {-0.7f, 0.1f}});
}

bool trophy(float x, float y) {
    // A cup with two handles on a short stem and a foot.
    const bool cup = y > -0.8f && y < 0.1f && std::abs(x) < 0.55f - 0.25f * std::max(0.0f, y + 0.3f);
    const bool handles = std::abs(std::hypot(std::abs(x) - 0.55f, y + 0.45f) - 0.22f) < 0.07f;
    const bool stem = std::abs(x) < 0.1f && y >= 0.1f && y < 0.55f;
    const bool foot = std::abs(x) < 0.42f && y >= 0.55f && y < 0.78f;
    return cup || handles || stem || foot;
}

bool battery(float x, float y) {
    // An upright cell with its cap, its charge a notch below the top.
    const bool shell = std::abs(x) < 0.42f && y > -0.7f && y < 0.88f;
    const bool hollow = std::abs(x) < 0.26f && y > -0.54f && y < -0.1f;
    const bool cap = std::abs(x) < 0.18f && y > -0.88f && y <= -0.7f;
    return (shell && !hollow) || cap;
}

bool gear(float x, float y) {
    // A cog of eight teeth around a hole.
    const float r = std::hypot(x, y);
    const float a = std::atan2(y, x);
    const bool tooth = std::cos(8.0f * a) > 0.3f;
    return r > 0.25f && (r < 0.62f || (tooth && r < 0.86f));
}

const std::array<Icon, 19> &icons() {
    static const std::array<Icon, 19> all = {{
        {"assets/presentation/ui/icons_px/currency_gold.png", rgb(241, 199, 102), coin},
        {"assets/presentation/icons/currency_exp.png", rgb(143, 211, 255), star},
        {"assets/presentation/icons/soul_splinter_v2.png", rgb(196, 120, 236), splinter},
        {"assets/presentation/icons/oath_sigil.png", rgb(232, 220, 192), sigil},
        {"assets/presentation/ui/icons_px/currency_essence.png", rgb(92, 214, 168), drop},
        {"assets/presentation/ui/icons_px/currency_iron.png", rgb(150, 160, 172), ingot},
        {"assets/presentation/ui/icons_px/currency_craft_leaves.png", rgb(118, 190, 72), leaf},
        {"assets/presentation/icons/memory_tree/memory_tree.png", rgb(126, 196, 150), tree},
        {"assets/presentation/icons/memory_tree/memory_essence.png", rgb(150, 226, 236), glint},
        {"assets/presentation/icons/ash_candle_v01.png", rgb(236, 160, 84), candle},
        {"assets/presentation/icons/rift_candle_v01.png", rgb(170, 122, 236), candle},
        {"assets/presentation/icons/grove_candle_v01.png", rgb(96, 184, 150), candle},
        {"assets/presentation/icons/lantern_oil.png", rgb(240, 190, 80), flask},
        {"assets/presentation/icons/ad_items/blessing_gold.png", rgb(255, 214, 92), coin},
        {"assets/presentation/icons/ad_items/blessing_cube.png", rgb(214, 140, 250), splinter},
        {"assets/presentation/icons/ad_items/blessing_equip.png", rgb(120, 180, 236), shield},
        {"assets/presentation/icons/social/ranking_trophy.png", rgb(240, 196, 84), trophy},
        {"assets/presentation/ui/battery_icon.png", rgb(120, 214, 120), battery},
        {"assets/presentation/ui/icons_px/glyph_settings.png", rgb(200, 192, 176), gear},
    }};
    return all;
}

Image render(const Icon &icon) {
    Image image(SIZE, SIZE);
    const Color rim = icon.fill.darkened(0.55f);
    for (int py = 0; py < SIZE; ++py)
        for (int px = 0; px < SIZE; ++px) {
            int in = 0, edge = 0;
            for (int sy = 0; sy < 2; ++sy)
                for (int sx = 0; sx < 2; ++sx) {
                    const float x = (float(px) + 0.25f + 0.5f * float(sx)) / SIZE * 2.0f - 1.0f;
                    const float y = (float(py) + 0.25f + 0.5f * float(sy)) / SIZE * 2.0f - 1.0f;
                    if (!icon.inside(x, y))
                        continue;
                    ++in;
                    // Inside, but a step in some direction leaves the shape: the rim.
                    const float d = 2.4f / SIZE;
                    if (!icon.inside(x + d, y) || !icon.inside(x - d, y) || !icon.inside(x, y + d) ||
                        !icon.inside(x, y - d))
                        ++edge;
                }
            if (in == 0)
                continue;
            const float shade = 1.0f - 0.3f * float(py) / SIZE;
            Color c(icon.fill.r * shade, icon.fill.g * shade, icon.fill.b * shade);
            if (edge * 2 >= in)
                c = rim;
            c.a = float(in) / 4.0f;
            image.set_pixel(px, py, c);
        }
    return image;
}

} // namespace

std::vector<std::string_view> paths() {
    std::vector<std::string_view> out;
    for (const Icon &icon : icons())
        out.push_back(icon.path);
    return out;
}

Image draw(std::string_view path) {
    for (const Icon &icon : icons())
        if (icon.path == path)
            return render(icon);
    return Image();
}

int write(const std::string &root) {
    const std::filesystem::path base = root;
    for (const Icon &icon : icons()) {
        const std::filesystem::path file = base / icon.path;
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (!render(icon).save_png(file.string())) {
            std::fprintf(stderr, "artgen: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    RealFileSystem folder((base / STAMP_DIR).string());
    if (FileResult stamped = folder.write_text(STAMP, std::to_string(icons().size()) + "\n"); !stamped) {
        std::fprintf(stderr, "artgen: %s\n", stamped.error.c_str());
        return 1;
    }
    return 0;
}

} // namespace artgen_gain_icons
