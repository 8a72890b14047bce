/*
 * Styles the menu button through theme overrides and paints the tick box pixel by pixel in code.
 * checkbox_icon() draws a state on its first request and keeps the texture in storage shared by
 * the tree, so later calls return the same one.
 */
#include "ui/settings_control_style.h"

#include "engine/image.h"
#include "engine/style_box.h"
#include "engine/tree.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace settings_control_style {
namespace {

// Projects p onto the line and clamps t to 0..1, so points past an end measure to that end. A
// segment of zero length gives t = 0 and the distance to a, avoiding a division by zero.
float segment_distance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a, ap = p - a;
    float len2 = ab.x * ab.x + ab.y * ab.y;
    float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
    Vec2 d = p - (a + ab * t);
    return std::sqrt(d.x * d.x + d.y * d.y);
}

Image draw_box(bool ticked) {
    const int n = CHECKBOX_SIDE;
    Image img(n, n, CHECKBOX_EDGE);
    img.fill_rect(Rect2i(2, 2, n - 4, n - 4), CHECKBOX_FILL);
    if (!ticked)
        return img;
    const Vec2 a(8, 16), b(14, 22), c(24, 10);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Sampled at the pixel's centre: pixel (14, 22) lies about 0.71 from the corner b,
            // within 1.8, and is painted.
            Vec2 p(float(x) + 0.5f, float(y) + 0.5f);
            if (std::min(segment_distance(p, a, b), segment_distance(p, b, c)) <= 1.8f)
                img.set_pixel(x, y, CHECKBOX_TICK);
        }
    return img;
}

std::shared_ptr<StyleBoxFlat> tint(Color c) {
    auto b = std::make_shared<StyleBoxFlat>();
    b->bg_color = c;
    b->set_corner_radius_all(8);
    return b;
}

} // namespace

void hamburger(Button &button) {
    auto clear = std::make_shared<StyleBoxEmpty>();
    button.add_theme_stylebox_override("normal", clear);
    button.add_theme_stylebox_override("disabled", clear);
    button.add_theme_stylebox_override("focus", clear);
    button.add_theme_stylebox_override("hover", tint(HAMBURGER_HOVER));
    button.add_theme_stylebox_override("pressed", tint(HAMBURGER_PRESSED));
    button.add_theme_stylebox_override("hover_pressed", tint(HAMBURGER_PRESSED));
}

namespace {

// The two tick boxes of one tree.
struct SettingsTickBoxes {
    TextureRef made[2];
};

} // namespace

TextureRef checkbox_icon(Tree &tree, bool ticked) {
    // A reference, so the assignment below fills the tree's own slot.
    TextureRef &slot = tree.shared<SettingsTickBoxes>().made[ticked ? 1 : 0];
    if (!slot)
        slot = Texture::create(draw_box(ticked), true);
    return slot;
}

} // namespace settings_control_style
