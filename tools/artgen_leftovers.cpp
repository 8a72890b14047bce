// Each picture is sampled four times a pixel from "is this point inside" shapes for soft edges, in
// units of the picture centred on it: x and y from -1 to 1, y down.

#include "artgen_leftovers.h"

#include "artgen_files.h"

#include "base/files.h"
#include "base/json.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace artgen_leftovers {

namespace {

using LeftoverShape = std::function<bool(float x, float y)>;

// A layer of a picture: where it covers and its colour; later layers lie over earlier ones.
struct LeftoverLayer {
    // Asked at sample points in picture units, so a shape does not depend on the pixel size.
    LeftoverShape covers;
    Color colour;
};

// Takes four samples per pixel and gives each the colour of the topmost layer covering it. The
// share of covered samples becomes the pixel's alpha, which softens the edges. The alpha of a
// layer's own colour is not used.
Image leftover_paint(int size, const std::vector<LeftoverLayer> &layers) {
    Image image(size, size, Color(0, 0, 0, 0));
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            float r = 0, g = 0, b = 0;
            int in = 0;
            for (int sy = 0; sy < 2; ++sy)
                for (int sx = 0; sx < 2; ++sx) {
                    // Samples sit a quarter and three quarters of the way across the pixel, then
                    // are mapped from 0..size to -1..1.
                    const float x = (float(px) + 0.25f + 0.5f * float(sx)) / float(size) * 2.0f - 1.0f;
                    const float y = (float(py) + 0.25f + 0.5f * float(sy)) / float(size) * 2.0f - 1.0f;
                    const LeftoverLayer *top = nullptr;
                    // No early exit: the last layer that covers the point is the one on top.
                    for (const LeftoverLayer &layer : layers)
                        if (layer.covers(x, y))
                            top = &layer;
                    if (!top)
                        continue;
                    ++in;
                    r += top->colour.r;
                    g += top->colour.g;
                    b += top->colour.b;
                }
            // Colour is averaged over covered samples only. With three of four covered, alpha is
            // 0.75 and the colour is the mean of those three, so edges do not darken toward the
            // empty background.
            if (in > 0)
                image.set_pixel(px, py, Color(r / float(in), g / float(in), b / float(in), float(in) / 4.0f));
        }
    return image;
}

// Clamping the projection measures to the nearer end beyond the segment, which rounds the tips.
// The ends must differ, or the division is by zero.
float leftover_segment_distance(float x, float y, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// The stone of each band, in the order of the bands.
LeftoverShape rune_body(std::string_view band) {
    // A band name without a case here gets the tablet at the end, so a new band still draws.
    if (band == "mid") // a tall pebble
        return [](float x, float y) { return (x * x) / (0.72f * 0.72f) + (y * y) / (0.92f * 0.92f) < 1.0f; };
    if (band == "high") // a hexagon, point up
        return
            [](float x, float y) { return std::abs(x) < 0.8f && std::abs(y) < 0.92f - 0.52f * std::abs(x); };
    if (band == "legendary") // a diamond
        return [](float x, float y) { return std::abs(x) / 0.86f + std::abs(y) / 0.96f < 1.0f; };
    // A tablet with rounded corners.
    return [](float x, float y) {
        // Measures how far the point lies outside an inner 0.6 by 0.66 box. At (0.8, 0) that is
        // 0.2, inside the 0.22 radius; at (0.8, 0.86) it is about 0.28, so the corner is cut.
        const float ax = std::max(0.0f, std::abs(x) - 0.6f), ay = std::max(0.0f, std::abs(y) - 0.66f);
        return std::abs(x) < 0.82f && std::abs(y) < 0.88f && std::hypot(ax, ay) < 0.22f;
    };
}

// The carving: a stave and, by the bits of the tier, up to five branches off it.
LeftoverShape rune_mark(int tier) {
    struct Branch {
        float ax, ay, bx, by;
    };
    // Static, so the returned lambda can still read the table after this function has ended. The
    // order matters: entry i belongs to bit i of the tier.
    static constexpr std::array<Branch, 5> BRANCHES = {{
        {0.0f, -0.3f, 0.3f, -0.51f},
        {0.0f, -0.3f, -0.3f, -0.51f},
        {0.0f, 0.0f, 0.32f, -0.12f},
        {0.0f, 0.26f, -0.3f, 0.47f},
        {0.0f, 0.26f, 0.3f, 0.47f},
    }};
    return [tier](float x, float y) {
        constexpr float W = 0.065f;
        if (leftover_segment_distance(x, y, 0.0f, -0.51f, 0.0f, 0.51f) < W)
            return true;
        // Tier 5 is binary 101, so it draws entries 0 and 2. Tier 0 leaves the bare stave, and
        // bits above the fifth are ignored, so tier 33 looks like tier 1.
        for (size_t i = 0; i < BRANCHES.size(); ++i)
            if ((tier >> i) & 1) {
                const Branch &b = BRANCHES[i];
                if (leftover_segment_distance(x, y, b.ax, b.ay, b.bx, b.by) < W)
                    return true;
            }
        return false;
    };
}

// Grave Salt: a pale heap with a few crystals catching the light.
Image grave_salt() {
    const Color salt = Color::bytes(0xe6, 0xe2, 0xd8), shade = Color::bytes(0xa8, 0xa4, 0x9c);
    const Color glint = Color::bytes(0xff, 0xff, 0xff);
    // The upper part of an ellipse cut flat at y = 0.7, about 0.85 to either side and reaching up
    // to about y = -0.35.
    auto heap = [](float x, float y) {
        return y < 0.7f && (x * x) / 0.72f + ((y - 0.7f) * (y - 0.7f)) / 1.1f < 1;
    };
    // Weighting y by 0.7 makes the diamond taller than wide: r = 0.14 reaches 0.14 sideways and
    // 0.2 up and down.
    auto crystal = [](float cx, float cy, float r) {
        return [cx, cy, r](float x, float y) { return std::abs(x - cx) + std::abs(y - cy) * 0.7f < r; };
    };
    // The salt layer is the same heap moved up and to the left, so the darker one below shows as a
    // shadow along the right and bottom.
    return leftover_paint(RUNE_SIZE, {{heap, shade},
                                      {[heap](float x, float y) { return heap(x + 0.08f, y + 0.1f); }, salt},
                                      {crystal(-0.3f, 0.2f, 0.12f), glint},
                                      {crystal(0.15f, -0.1f, 0.14f), glint},
                                      {crystal(0.4f, 0.4f, 0.1f), glint}});
}

// The pixel lock: a shackle over a body with its keyhole.
Image lock_glyph() {
    const Color steel = Color::bytes(0xa8, 0xa0, 0x9a), hole = Color::bytes(0x2a, 0x22, 0x1c);
    // The upper part of a ring; its cut ends reach down to y = 0 and are hidden by the body, which
    // starts at -0.12 and is layered over it.
    auto shackle = [](float x, float y) {
        const float r = std::hypot(x, y + 0.15f);
        return y < 0.0f && r > 0.3f && r < 0.5f;
    };
    auto body = [](float x, float y) { return std::abs(x) < 0.66f && y > -0.12f && y < 0.86f; };
    // The body minus a smaller box, leaving a border 0.12 wide on all four sides.
    auto rim = [body](float x, float y) {
        return body(x, y) && !(std::abs(x) < 0.54f && y > 0.0f && y < 0.74f);
    };
    auto keyhole = [](float x, float y) {
        return std::hypot(x, y - 0.28f) < 0.14f || (std::abs(x) < 0.06f && y > 0.28f && y < 0.6f);
    };
    return leftover_paint(
        LOCK_SIZE, {{shackle, steel}, {body, LOCK_BODY}, {rim, LOCK_BODY.darkened(0.3f)}, {keyhole, hole}});
}

// The lodge's back wall: upright planks with dark seams, two cross beams, pinned notices and a
// lantern's warmth near the top; the floor darker.
Image lodge_backdrop() {
    Image image(LODGE_W, LODGE_H);
    const Color seam = LODGE_TIMBER.darkened(0.55f), beam = LODGE_TIMBER.darkened(0.35f);
    const Color notice = Color::bytes(0xb8, 0xa0, 0x78), floor = LODGE_TIMBER.darkened(0.6f);
    struct Notice {
        int x, y, w, h;
    };
    static constexpr std::array<Notice, 4> NOTICES = {
        {{26, 130, 54, 70}, {190, 150, 48, 62}, {108, 236, 58, 74}, {40, 300, 44, 56}}};
    // Each step below overrides the one before: plank, seam, beam, notice, floor. The light comes
    // last and brightens whatever won.
    for (int py = 0; py < LODGE_H; ++py)
        for (int px = 0; px < LODGE_W; ++px) {
            const int plank = px / 34;
            Color c = plank % 2 ? LODGE_TIMBER.darkened(0.12f) : LODGE_TIMBER;
            if (px % 34 < 2)
                c = seam;
            if ((py >= 84 && py < 100) || (py >= 384 && py < 400))
                c = beam;
            // The offsets are non-negative inside a notice, so the remainder marks every ninth
            // diagonal, which reads as faint writing.
            for (const Notice &n : NOTICES)
                if (px >= n.x && px < n.x + n.w && py >= n.y && py < n.y + n.h)
                    c = (px - n.x + py - n.y) % 9 == 0 ? notice.darkened(0.25f) : notice;
            if (py >= 420)
                c = floor;
            // The lantern's light falls off from above the middle.
            const float d = std::hypot(float(px) - LODGE_W * 0.5f, float(py) - 60.0f) / 220.0f;
            c = c.lightened(std::max(0.0f, 0.35f * (1.0f - d)));
            image.set_pixel(px, py, c);
        }
    return image;
}

// A path the rune content names for a picture: under assets/, a PNG, plain characters, no "..".
bool leftover_plain_path(const std::string &path) {
    // The path is joined to the output root, so these tests keep content from naming a file
    // outside assets/. An empty string fails the prefix test, and capitals, spaces and backslashes
    // fail the character test.
    if (!path.starts_with("assets/") || !path.ends_with(".png") || path.find("..") != std::string::npos)
        return false;
    return std::all_of(path.begin(), path.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '/' || c == '.';
    });
}

} // namespace

Color rune_stone(Color band) {
    return band.darkened(0.5f);
}

Image rune(std::string_view band, Color band_colour, int tier) {
    const LeftoverShape body = rune_body(band);
    // A pixel is 2 / RUNE_SIZE units wide, so this step is 1.2 pixels.
    const float step = 2.4f / float(RUNE_SIZE);
    // A point belongs to the edge when it is inside the stone but a step left, right, up or down
    // leaves it. That gives a thin outline for any body shape without a second formula.
    auto edge = [body, step](float x, float y) {
        return body(x, y) &&
               (!body(x + step, y) || !body(x - step, y) || !body(x, y + step) || !body(x, y - step));
    };
    const LeftoverShape mark = rune_mark(tier);
    // The carving is clipped to the stone, and the edge comes last so that a branch reaching the
    // border does not break the outline.
    return leftover_paint(RUNE_SIZE, {{body, rune_stone(band_colour)},
                                      {[body, mark](float x, float y) { return body(x, y) && mark(x, y); },
                                       band_colour.lightened(0.55f)},
                                      {edge, band_colour}});
}

// Draws one picture per usable rune row, then the salt, the lodge wall and the lock, and stamps
// the rune folder at the end. `source` is only read; everything is written under `root`.
int write(const std::string &source, const std::string &root) {
    RealFileSystem data(source);
    const std::optional<std::string> text = data.read_text(RUNES);
    const json::Parsed doc = text ? json::parse_object(*text) : json::Parsed{};
    // Without the rune content nothing is drawn, not even the pictures that do not depend on it.
    if (!text || !doc.ok()) {
        std::fprintf(stderr, "artgen: cannot read %s/%s\n", source.c_str(), RUNES);
        return 1;
    }
    const Dict &runes = doc.value.get_object();
    const Dict &bands = json::rec(runes, "bands");
    int drawn = 0;
    for (const Value &v : json::list(runes, "runes")) {
        const Dict *row = v.if_object();
        if (!row)
            continue;
        const std::string icon = json::text(*row, "icon");
        const std::string band = json::text(*row, "band");
        // The colour comes from the band's record, so a row naming an unknown band has no usable
        // colour and is skipped below.
        const std::optional<Color> colour = Color::from_hex(json::text(json::rec(bands, band), "color"));
        // The content check reports the rows this cannot draw.
        if (!leftover_plain_path(icon) || !colour)
            continue;
        if (!artgen_files::save(root, icon, rune(band, *colour, int(json::whole(*row, "tier")))))
            return 1;
        // Counts runes and the salt for the stamp; skipped rows, the lodge wall and the lock are
        // not included.
        ++drawn;
    }
    const std::string salt = json::text(json::rec(runes, "salt"), "icon");
    if (leftover_plain_path(salt)) {
        if (!artgen_files::save(root, salt, grave_salt()))
            return 1;
        ++drawn;
    }
    if (!artgen_files::save(root, LODGE_BACKDROP, lodge_backdrop()) ||
        !artgen_files::save(root, LOCK_GLYPH, lock_glyph()))
        return 1;
    // Reached only when each save above succeeded, so an early return leaves the stamp unchanged.
    RealFileSystem pack(root);
    if (FileResult stamped =
            pack.write_text(std::string(RUNE_DIR) + "/.artgen", std::to_string(drawn) + "\n");
        !stamped) {
        std::fprintf(stderr, "artgen: %s\n", stamped.error.c_str());
        return 1;
    }
    return 0;
}

} // namespace artgen_leftovers
