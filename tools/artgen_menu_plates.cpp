/*
 * Paints the button plates and element glyphs pixel by pixel from the tables PLATES and GLYPHS and
 * saves them as PNG files. The draw function looks a path up in both tables and hands the entry to
 * the plate or the glyph painter; write walks the same tables and sends each path back through
 * draw. The glyph outlines are yes-or-no tests on a point, asked for a pixel and then for its
 * neighbours to find the outline. The first failure ends the run, and the stamp with the count
 * comes last.
 */
#include "artgen_menu_plates.h"

#include "base/files.h"
#include "engine/image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace artgen_menu_plates {

namespace {

constexpr const char *STAMP_DIR = "assets/presentation/ui";
constexpr const char *STAMP = ".artgen";

// A plate: the rim runs inside the 24-unit margins, so it never stretches, and the face band on top
// catches the light. Focus keeps only a ring, its centre is not drawn.
Image plate(const PlateLook &look, bool ring_only) {
    const int n = PLATE_SIDE;
    Image image(n, n);
    // The band is the face moved 18 percent of the way to white: a red of 90 becomes about 120.
    const Color band(look.face.r + (1 - look.face.r) * 0.18f, look.face.g + (1 - look.face.g) * 0.18f,
                     look.face.b + (1 - look.face.b) * 0.18f);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Distance to the nearest side, 0 on the outermost pixels, so `edge < 4` is a rim four
            // pixels wide.
            const int edge = std::min({x, y, n - 1 - x, n - 1 - y});
            // Rounded corners: the outermost pixels of each corner stay clear.
            const bool corner =
                (x < 3 || x > n - 4) && (y < 3 || y > n - 4) &&
                std::hypot(float(std::min(x, n - 1 - x)) - 3, float(std::min(y, n - 1 - y)) - 3) > 3;
            // Five pixels go from each corner. At (0, 0) the distance is about 4.2 and at (0, 2)
            // about 3.2, both over 3, while (1, 1) gives about 2.8 and is painted.
            if (corner)
                continue;
            if (ring_only) {
                if (edge < 4)
                    image.set_pixel(x, y, look.rim);
                continue;
            }
            // The rim is tested before the band, so the band shows only in rows 4 to 11, well
            // inside the top margin.
            if (edge < 4)
                image.set_pixel(x, y, look.rim);
            else if (y < 12)
                image.set_pixel(x, y, band);
            else
                image.set_pixel(x, y, look.face);
        }
    return image;
}

// Any element other than fire, water and wind falls through to the earth shape, so a new element
// needs its own branch here.
bool inside_glyph(std::string_view element, float x, float y) {
    // Units from -1 to 1, y down.
    if (element == "fire") { // a flame: a drop pointing up with a notch
        // A disc of radius 0.55 with a cone above it that starts from a point at y = -0.95; the
        // small circle is then cut out of the lower body.
        const float r = std::hypot(x, y - 0.3f);
        const bool body = r < 0.55f || (y < 0.3f && std::abs(x) < (y + 0.95f) * 0.46f && y > -0.95f);
        return body && !(std::hypot(x, y - 0.45f) < 0.2f);
    }
    if (element == "water") { // a drop pointing up
        // At y = 0.3 the cone is 1.2 * 0.46 = 0.552 wide to each side, nearly the disc's radius of
        // 0.55, so the two join without a step.
        return std::hypot(x, y - 0.3f) < 0.55f || (y < 0.3f && y > -0.9f && std::abs(x) < (y + 0.9f) * 0.46f);
    }
    if (element == "wind") { // three swept bars
        for (float row : {-0.5f, 0.0f, 0.5f}) {
            // The middle bar reaches further right than the other two. The exact comparison works
            // because `row` holds the literal 0 itself.
            const float reach = row == 0.0f ? 0.85f : 0.6f;
            if (std::abs(y - row) < 0.12f && x > -0.85f && x < reach)
                return true;
        }
        return false;
    }
    // earth: a mountain
    return y < 0.8f && std::abs(x) < (y + 0.8f) * 0.55f;
}

Image glyph(const ElementGlyph &g) {
    const int n = GLYPH_SIDE;
    Image image(n, n);
    const Color ink(g.color.r * 0.35f, g.color.g * 0.35f, g.color.b * 0.35f);
    // Tests the centre of a pixel by arithmetic alone, without reading the image, so it also takes
    // the -1 and `n` that the neighbour search asks for at the sides.
    auto at = [&](int px, int py) {
        const float x = (float(px) + 0.5f) / float(n) * 2 - 1, y = (float(py) + 0.5f) / float(n) * 2 - 1;
        return inside_glyph(g.element, x, y);
    };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            if (at(x, y)) {
                image.set_pixel(x, y, g.color);
                continue;
            }
            // A dark outline keeps the glyph readable on any face.
            bool near = false;
            // Looks at the eight pixels around, diagonals included, which makes the outline one
            // pixel wide; both loops end at the first hit.
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = at(x + dx, y + dy);
            if (near)
                image.set_pixel(x, y, ink);
        }
    return image;
}

bool save(const std::string &root, std::string_view path, const Image &image) {
    const std::filesystem::path file = std::filesystem::path(root) / path;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (image.save_png(file.string()))
        return true;
    std::fprintf(stderr, "artgen: cannot write %s\n", file.string().c_str());
    return false;
}

} // namespace

Image draw(std::string_view path) {
    // A face with alpha 0 is what marks a plate as ring only, so a new plate with a clear face
    // would lose its centre as well.
    for (const PlateLook &look : PLATES)
        if (look.path == path)
            return plate(look, look.face.a == 0);
    for (const ElementGlyph &g : GLYPHS)
        if (g.path == path)
            return glyph(g);
    return Image();
}

int write(const std::string &root) {
    int drawn = 0;
    for (const PlateLook &look : PLATES) {
        if (!save(root, look.path, draw(look.path)))
            return 1;
        ++drawn;
    }
    for (const ElementGlyph &g : GLYPHS) {
        if (!save(root, g.path, draw(g.path)))
            return 1;
        ++drawn;
    }
    // The count covers plates and glyphs, 6 + 4 = 10, though the glyphs are saved in other
    // folders.
    RealFileSystem stamp_dir((std::filesystem::path(root) / STAMP_DIR).string());
    if (FileResult stamped = stamp_dir.write_text(STAMP, std::to_string(drawn) + "\n"); !stamped) {
        std::fprintf(stderr, "artgen: %s\n", stamped.error.c_str());
        return 1;
    }
    return 0;
}

} // namespace artgen_menu_plates
