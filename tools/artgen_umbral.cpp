/*
 * Draws small pictures by testing points against formulas and saves them as PNG files. write()
 * drives it: it asks icon() for one picture per name in its list, then stage() and backdrop() for
 * two larger scenes, and passes each to the file helper. An icon is a yes-or-no shape test that
 * also sets a colour, while the scenes compute a colour for each pixel. They share one palette and
 * one blending helper.
 */
#include "artgen_umbral.h"

#include "artgen_files.h"

#include <cmath>

namespace artgen_umbral {

namespace {

constexpr Color UMBRAL_DARK = Color::bytes(0x12, 0x0c, 0x1c);
constexpr Color UMBRAL_VIOLET = Color::bytes(0x7a, 0x4c, 0xc8);
constexpr Color UMBRAL_GLOW = Color::bytes(0xc8, 0xa0, 0xf6);
constexpr Color UMBRAL_GOLD = Color::bytes(0xec, 0xb8, 0x5e);

Color umbral_mix(Color a, Color b, float t) {
    // The clamp lets callers pass a raw falloff: backdrop() hands in 1 - glow, which goes negative
    // outside its ellipse and must then give plain a.
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f);
}

Color umbral_tint(std::string_view kind) {
    if (kind == "bracelet")
        return Color::bytes(0x6c, 0xd3, 0xa0); // wind
    if (kind == "earrings")
        return Color::bytes(0xc0, 0x8a, 0x4e); // earth
    if (kind == "ring")
        return Color::bytes(0xf0, 0x6a, 0x3a); // fire
    if (kind == "pendant")
        return Color::bytes(0x5a, 0xa0, 0xf0); // water
    if (kind == "fragment")
        return Color::bytes(0x4f, 0xe3, 0xf0);
    if (kind == "hp")
        return Color::bytes(0xd8, 0x4a, 0x4a);
    if (kind == "atk" || kind == "amplify")
        return UMBRAL_GOLD;
    // Mana, the orb and unknown names land here; the first two overwrite the colour in icon().
    return UMBRAL_VIOLET;
}

} // namespace

Image icon(std::string_view kind) {
    const Color tint = umbral_tint(kind);
    const int side = kind == "orb" ? ORB : ICON;
    return artgen_files::covered(side, side, [&](float x, float y, Color &c) {
        const float r = std::hypot(x, y);
        const float shade = 0.55f + 0.45f * (1.0f - (y + 1.0f) * 0.5f);
        c = umbral_mix(UMBRAL_DARK, tint, shade);
        if (kind == "bracelet")
            return r > 0.55f && r < 0.85f;
        if (kind == "ring") {
            // The gem overlaps the band, for example at (0.15, -0.44), so it is tested first to
            // keep its glow colour.
            if (std::hypot(x, y + 0.55f) < 0.25f) {
                c = UMBRAL_GLOW;
                return true;
            }
            return r > 0.45f && r < 0.7f && y > -0.45f;
        }
        if (kind == "earrings") {
            const float dx = std::fabs(x) - 0.42f;
            return std::hypot(dx, y - 0.2f) < 0.3f || (std::fabs(dx) < 0.06f && y > -0.6f && y < 0.0f);
        }
        if (kind == "pendant") {
            // The half-spread shrinks from 0.6 at y = -0.9 to 0.2 at y = -0.1, so the two lines
            // converge and stop short of the disc, whose edge is at y = -0.03.
            if (std::fabs(std::fabs(x) - (0.6f - (y + 0.9f) * 0.5f)) < 0.06f && y < -0.1f) {
                c = UMBRAL_GOLD;
                return true;
            }
            return std::hypot(x, y - 0.35f) < 0.38f;
        }
        if (kind == "mana") {
            c = umbral_mix(UMBRAL_VIOLET, UMBRAL_GLOW, 1.0f - r);
            // The sides widen to 0.66 at y = 0.2, where a half circle of radius 0.7 takes over.
            // Past y = 0.9 the max holds the root at zero, so no x passes.
            return y > -0.9f &&
                   std::fabs(x) < (y < 0.2f ? (y + 0.9f) * 0.6f
                                            : std::sqrt(std::max(0.0f, 0.49f - (y - 0.2f) * (y - 0.2f))));
        }
        if (kind == "fragment")
            return std::fabs(x) * 1.6f + std::fabs(y) < 0.9f;
        if (kind == "orb") {
            c = umbral_mix(UMBRAL_GLOW, UMBRAL_DARK, std::hypot(x + 0.3f, y + 0.3f) * 0.8f);
            return r < 0.9f;
        }
        if (kind == "atk")
            return std::fabs(x + y) < 0.2f && std::fabs(x - y) < 1.5f;
        // The taper starts 0.68 wide, level with the outer edges of the discs (0.3 + 0.38), and
        // closes at y = 0.7.
        if (kind == "hp")
            return std::hypot(x + 0.3f, y + 0.1f) < 0.38f || std::hypot(x - 0.3f, y + 0.1f) < 0.38f ||
                   (y >= -0.1f && std::fabs(x) < 0.68f - (y + 0.1f) * 0.85f);
        if (kind == "amplify") {
            // The factor 2.5 makes the absolute cosine peak every 72 degrees, giving five points
            // between radius 0.4 and 0.85; the cube narrows them.
            const float a = std::atan2(y, x);
            return r < 0.4f + 0.45f * std::pow(std::fabs(std::cos(a * 2.5f)), 3.0f);
        }
        return r < 0.8f;
    });
}

Image stage() {
    Image img(STAGE_W, STAGE_H, UMBRAL_DARK);
    const float cx = float(STAGE_W) * 0.5f, floor = float(STAGE_H) * 0.78f;
    for (int y = 0; y < STAGE_H; ++y)
        for (int x = 0; x < STAGE_W; ++x) {
            Color c = umbral_mix(UMBRAL_DARK, Color::bytes(0x2a, 0x1c, 0x40), float(y) / float(STAGE_H));
            // A soft glow over the dais and the dais's rim.
            const float glow = std::hypot((float(x) - cx) / 200.0f, (float(y) - floor + 60.0f) / 120.0f);
            c = umbral_mix(c, UMBRAL_VIOLET, 0.45f * std::max(0.0f, 1.0f - glow));
            const float ellipse = std::hypot((float(x) - cx) / 150.0f, (float(y) - floor) / 26.0f);
            if (ellipse < 1.0f)
                c = umbral_mix(Color::bytes(0x3a, 0x2a, 0x55), UMBRAL_GLOW, ellipse > 0.88f ? 0.8f : 0.15f);
            img.set_pixel(x, y, c);
        }
    return img;
}

Image backdrop() {
    Image img(BACKDROP_W, BACKDROP_H, UMBRAL_DARK);
    for (int y = 0; y < BACKDROP_H; ++y)
        for (int x = 0; x < BACKDROP_W; ++x) {
            const float glow =
                std::hypot((float(x) - BACKDROP_W * 0.5f) / 260.0f, (float(y) - BACKDROP_H * 0.35f) / 320.0f);
            img.set_pixel(x, y, umbral_mix(UMBRAL_DARK, Color::bytes(0x34, 0x22, 0x52), 1.0f - glow));
        }
    return img;
}

int write(const std::string &root) {
    // Each name must match a test in icon(); a misspelt one would still save, as a plain disc.
    constexpr const char *KINDS[] = {"bracelet", "earrings", "ring", "pendant", "mana",
                                     "fragment", "orb",      "atk",  "hp",      "amplify"};
    for (const char *kind : KINDS)
        if (!artgen_files::save(root, std::string(ICON_DIR) + "/" + kind + ".png", icon(kind)))
            return 1;
    // The stamp comes last, so it is reached only once the icons and both scenes have been saved.
    if (!artgen_files::save(root, "assets/presentation/menu_art_flow/umbral_orb_scene.png", stage()) ||
        !artgen_files::save(root, "assets/presentation/system_backdrops/umbral_orb.png", backdrop()) ||
        !artgen_files::stamp(root, ICON_DIR, ".artgen", std::size(KINDS)))
        return 1;
    return 0;
}

} // namespace artgen_umbral
