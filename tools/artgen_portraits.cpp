// Shapes are "is this point inside" tests in units of the picture (x and y from 0 to 1, y down),
// painted back to front: hair behind, shoulders, neck, face, hair in front.

#include "artgen_portraits.h"

#include "artgen_files.h"

#include "base/files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace artgen_portraits {

namespace {

constexpr const char *PORTRAIT_STAMP = ".artgen";

Color portrait_rgb(int r, int g, int b) {
    return Color(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f);
}

// The clamp matters to callers that pass a `t` below 0, as the stage floor does; the result is
// opaque whatever the alpha of `a` and `b`.
Color portrait_mix(Color a, Color b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f);
}

bool in_ellipse(float x, float y, float cx, float cy, float rx, float ry) {
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy < 1.0f;
}

struct BustLook {
    Color hair;
    Color tunic;
    bool long_hair;
};

// Any value other than "female" gets the short-haired look, an unknown or empty one included.
BustLook look_of(std::string_view gender) {
    if (gender == "female")
        return {portrait_rgb(122, 52, 34), portrait_rgb(74, 96, 150), true};
    return {portrait_rgb(58, 42, 30), portrait_rgb(120, 62, 44), false};
}

// Turns the helper's true for success into 0, so callers can treat a nonzero result as failure;
// `stamp` does the same.
int write_picture(const std::string &root, const std::string &path, const Image &image) {
    return artgen_files::save(root, path, image) ? 0 : 1;
}

int stamp(const std::string &root, const char *dir, size_t count) {
    return artgen_files::stamp(root, dir, PORTRAIT_STAMP, count) ? 0 : 1;
}

} // namespace

// The one source of the skin tone: the face takes it as it is and the neck a darker mix of it.
Color skin() {
    return portrait_rgb(228, 184, 146);
}

Image bust(std::string_view gender) {
    const BustLook look = look_of(gender);
    const Color rim = portrait_rgb(28, 20, 16);
    Image image(BUST_SIZE, BUST_SIZE);
    for (int py = 0; py < BUST_SIZE; ++py)
        for (int px = 0; px < BUST_SIZE; ++px) {
            const float x = (float(px) + 0.5f) / BUST_SIZE, y = (float(py) + 0.5f) / BUST_SIZE;
            const bool face = in_ellipse(x, y, FACE_X, FACE_Y, 0.17f, 0.21f);
            // The ellipse is cut flat at y = 0.27, which makes a straight fringe above the eyes at
            // 0.37.
            const bool cap = in_ellipse(x, y, 0.5f, 0.28f, 0.2f, 0.16f) && y < 0.27f;
            const bool back_hair = look.long_hair && in_ellipse(x, y, 0.5f, 0.46f, 0.24f, 0.36f) && y > 0.2f;
            const bool shoulders = in_ellipse(x, y, 0.5f, 1.02f, 0.46f, 0.3f);
            const bool neck = std::abs(x - 0.5f) < 0.075f && y > 0.5f && y < 0.78f;
            const bool eye = in_ellipse(x, y, 0.43f, 0.37f, 0.022f, 0.018f) ||
                             in_ellipse(x, y, 0.57f, 0.37f, 0.022f, 0.018f);
            // Stays empty where no shape covers the pixel, and such a pixel is not painted. Each
            // test below may replace the colour set before it, so their order is the painting
            // order.
            std::optional<Color> c;
            if (back_hair)
                c = look.hair;
            // The shoulders begin at y = 0.72, where the mix is 0, and darken to about 0.22 at the
            // bottom of the picture.
            if (shoulders)
                c = portrait_mix(look.tunic, rim, (y - 0.72f) * 0.8f);
            if (neck && !shoulders)
                c = portrait_mix(skin(), rim, 0.18f);
            // Eyes are looked at only inside the face, so moving the face away from them would
            // clip them.
            if (face)
                c = eye ? rim : skin();
            if (cap)
                c = look.hair;
            if (c)
                image.set_pixel(px, py, *c);
        }
    return image;
}

Image wardrobe_stage() {
    Image image(BACKDROP_W, BACKDROP_H);
    const Color wall = portrait_rgb(58, 42, 36), shade = portrait_rgb(24, 18, 16);
    const Color curtain = portrait_rgb(112, 30, 34), floor = portrait_rgb(46, 34, 26);
    const Color stone = portrait_rgb(150, 132, 110), lip = portrait_rgb(96, 84, 70);
    // `floor_y` is the middle of the dais, in pixels, and not the line where the floor begins,
    // which is 24 pixels higher.
    const float cx = BACKDROP_W / 2.0f, floor_y = 193.0f;
    for (int py = 0; py < BACKDROP_H; ++py)
        for (int px = 0; px < BACKDROP_W; ++px) {
            const float x = float(px) + 0.5f, y = float(py) + 0.5f;
            // A lit wall darkening toward the sides, curtains framing it, a floor under the dais.
            Color c = portrait_mix(wall, shade, std::abs(x - cx) / cx);
            // Runs between 0 and 1 and repeats about every 35 pixels, which gives the curtains
            // their folds.
            const float fold = std::sin(x * 0.18f) * 0.5f + 0.5f;
            // Each curtain is 90 pixels wide at the top and loses one pixel every ten rows, so at
            // y = 100 it is 80 wide.
            if (x < 90 - y * 0.1f || x > BACKDROP_W - 90 + y * 0.1f)
                c = portrait_mix(curtain, shade, 0.15f + 0.45f * fold);
            // Drawn over the curtains, so they end at the floor. Down to y = 193 the mix is
            // negative and held to 0, which leaves the plain floor colour.
            if (y > floor_y - 24)
                c = portrait_mix(floor, shade, (y - floor_y) / 140.0f);
            // The lip is slightly larger than the stone and six pixels lower, so once the stone
            // covers it, its lower edge shows as the front of the dais.
            if (in_ellipse(x, y, cx, floor_y + 6, 120, 26))
                c = portrait_mix(lip, shade, 0.2f);
            // Goes from stone at the back edge, y = 171, to the lip colour at the front edge, y =
            // 215.
            if (in_ellipse(x, y, cx, floor_y, 116, 22))
                c = portrait_mix(stone, lip, (y - floor_y + 22) / 44.0f);
            image.set_pixel(px, py, c);
        }
    return image;
}

int write(const std::string &root) {
    // The name is used both for the look and for the file, giving bust_female.png and
    // bust_male.png.
    for (const char *gender : {"female", "male"})
        if (write_picture(root, std::string(BUST_DIR) + "/bust_" + gender + ".png", bust(gender)))
            return 1;
    if (write_picture(root, BACKDROP, wardrobe_stage()))
        return 1;
    // The stamps follow the last picture, and their counts, 2 and 1, are written by hand: they
    // must change with the pictures above. If the first stamp fails, the second is not tried.
    if (stamp(root, BUST_DIR, 2) || stamp(root, BACKDROP_DIR, 1))
        return 1;
    return 0;
}

} // namespace artgen_portraits
