/*
 * Draws round icon tokens and saves them as PNG files, with a count stamp written after each
 * batch. A token is a shaded disc plus a yes-or-no mark function, so an icon is just two colours
 * and a shape. The fixed icons are saved first; the portraits are then built from the spirit ids
 * found in the content, one per stage, and saved only if the first batch went through. Errors
 * travel up as strings, where empty means success, and are printed once at the end.
 */
#include "artgen_hud_icons.h"

#include "base/json.h"
#include "engine/image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

namespace artgen_hud_icons {

namespace {

constexpr int SIZE = 48;
constexpr const char *STAMP = ".artgen";

Color rgb(int r, int g, int b) {
    return Color(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f);
}

// At t = 0 this is `a`, at 1 it is `b`; the result is opaque whatever the inputs' alpha.
Color mix(Color a, Color b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f);
}

// A round token: a dark rim around a disc of `fill` shaded toward the bottom, with `mark` drawn in
// `ink` where it covers the point (coordinates from -1 to 1 across the disc).
Image token(Color fill, Color ink, const std::function<bool(float, float)> &mark) {
    Image image(SIZE, SIZE);
    const float half = float(SIZE) / 2.0f;
    for (int py = 0; py < SIZE; ++py)
        for (int px = 0; px < SIZE; ++px) {
            // Dividing by 23 rather than 24 leaves a margin of about one pixel: the centre of
            // column 0 maps to -23.5 / 23 = -1.02, just outside the disc.
            const float x = (float(px) + 0.5f - half) / (half - 1),
                        y = (float(py) + 0.5f - half) / (half - 1);
            const float r = std::hypot(x, y);
            if (r > 1.0f)
                continue;
            // The shading grows from nothing at the top to about 0.35 at the bottom. Past 0.86 of
            // the radius the rim colour takes over.
            Color c = r > 0.86f ? rgb(32, 24, 18) : mix(fill, rgb(24, 18, 14), 0.35f * (y + 1) * 0.5f);
            // The mark is asked only inside the rim, so a shape that reaches too far is clipped
            // instead of breaking the ring.
            if (r <= 0.86f && mark(x, y))
                c = ink;
            image.set_pixel(px, py, c);
        }
    return image;
}

// Projects the point onto the segment and clamps to its ends, which gives round caps. `w` is half
// the stroke's thickness, and the two ends must differ, since their squared distance is the
// divisor.
bool stroke(float x, float y, float ax, float ay, float bx, float by, float w) {
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy)) < w;
}

// Pictures and where they go, relative to the packaged root.
struct Picture {
    std::string path;
    Image image;
};

std::vector<Picture> boost_icons() {
    const Color light = rgb(252, 244, 214);
    std::vector<Picture> out;
    out.push_back({std::string(BLESSINGS) + "gold.png", token(rgb(214, 168, 56), light, [](float x, float y) {
                       const float r = std::hypot(x, y);
                       return r > 0.38f && r < 0.54f; // a coin's ring
                   })});
    out.push_back({std::string(BLESSINGS) + "xp.png", token(rgb(92, 150, 224), light, [](float x, float y) {
                       return stroke(x, y, -0.4f, 0.2f, 0.0f, -0.3f, 0.13f) ||
                              stroke(x, y, 0.0f, -0.3f, 0.4f, 0.2f, 0.13f); // a chevron up
                   })});
    // The sum of |x| and |y| is constant along a diamond, so keeping 0.3 to 0.5 leaves a diamond
    // outline.
    out.push_back({std::string(BLESSINGS) + "cube.png", token(rgb(150, 92, 204), light, [](float x, float y) {
                       return std::abs(x) + std::abs(y) < 0.5f && std::abs(x) + std::abs(y) > 0.3f;
                   })});
    out.push_back(
        {std::string(BLESSINGS) + "equip.png", token(rgb(120, 132, 140), light, [](float x, float y) {
             return stroke(x, y, -0.4f, 0.4f, 0.4f, -0.4f, 0.11f) ||
                    stroke(x, y, -0.45f, 0.1f, -0.1f, 0.45f, 0.09f); // a blade
         })});
    out.push_back(
        {std::string(EVENTS) + "event_hud.png", token(rgb(196, 64, 52), light, [](float x, float y) {
             // A four-pointed star.
             return std::abs(x) + std::abs(y) * 3.0f < 0.62f || std::abs(y) + std::abs(x) * 3.0f < 0.62f;
         })});
    out.push_back({BELL, token(rgb(96, 64, 44), rgb(226, 184, 96), [](float x, float y) {
                       // The dome's half-width widens from 0.2 at its top to about 0.46 at y =
                       // 0.3; the small disc beneath is the clapper.
                       const bool dome = y > -0.45f && y < 0.3f && std::abs(x) < 0.2f + (y + 0.45f) * 0.35f;
                       return dome || std::hypot(x, y - 0.42f) < 0.1f;
                   })});
    return out;
}

// A stable colour per spirit id (FNV-1a; the standard library's hash differs between libraries).
Color spirit_colour(std::string_view id) {
    // Unsigned 32-bit arithmetic wraps as the hash needs, and the cast to uint8_t gives the same
    // result where char is signed. Changing either constant recolours every portrait.
    uint32_t h = 2166136261u;
    for (char c : id)
        h = (h ^ uint8_t(c)) * 16777619u;
    // Each channel takes different bits of the hash and lands between 70 and 219, which avoids
    // near-black and near-white bodies.
    return rgb(70 + int(h % 150), 70 + int((h >> 8) % 150), 70 + int((h >> 16) % 150));
}

// The spirit ids of the shipped content: the founding spirit, then the catalogue.
std::vector<std::string> spirit_ids(FileSystem &source) {
    // Stays empty when the content is missing or does not parse; draw() then saves no portraits,
    // and its stamp counts 0.
    std::vector<std::string> ids;
    const auto text = source.read_text(SPIRIT_CONTENT);
    const json::Parsed doc = text ? json::parse_object(*text) : json::Parsed{};
    if (!text || !doc.ok() || !doc.value.is_object())
        return ids;
    // A repeated id is dropped too, so the first occurrence keeps its place and no portrait is
    // drawn twice.
    auto take = [&](const std::string &id) {
        // Ids name files: only plain ones are drawn (the content check reports the others).
        if (!id.empty() && id.size() <= 64 &&
            std::all_of(
                id.begin(), id.end(),
                [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }) &&
            std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    };
    const Dict &root = doc.value.get_object();
    take(json::text(root, "id"));
    for (const Value &v : json::list(root, "catalog"))
        if (const Dict *row = v.if_object())
            take(json::text(*row, "id"));
    return ids;
}

// A spirit's face on its colour, with one pip per evolution stage around it.
Image portrait(std::string_view id, int stage) {
    const Color body = spirit_colour(id);
    const Color eye = rgb(250, 246, 232);
    return token(body, eye, [stage](float x, float y) {
        const bool eyes = std::hypot(x + 0.25f, y + 0.1f) < 0.12f || std::hypot(x - 0.25f, y + 0.1f) < 0.12f;
        bool pip = false;
        for (int i = 0; i < stage; ++i) {
            // Pips start at 27 degrees and advance by 18, so the seventh is at 135. With y
            // pointing down they run from the right, under the face, to the left. Stage 0 has
            // none.
            const float a = 3.14159265f * (0.15f + 0.7f * float(i) / 7.0f);
            pip = pip || std::hypot(x - 0.68f * std::cos(a), y - 0.68f * std::sin(a)) < 0.08f;
        }
        return eyes || pip;
    });
}

std::string write_all(const std::string &root, const std::vector<Picture> &pictures, const char *stamp_dir) {
    for (const Picture &p : pictures) {
        const std::filesystem::path file = std::filesystem::path(root) / p.path;
        // Not checked: a folder that could not be made shows up as a failed save just below.
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (!p.image.save_png(file.string()))
            return "cannot write " + file.string();
    }
    // Written last, so a picture that fails leaves the stamp as it was. It holds the number of
    // pictures in the batch.
    RealFileSystem pack(root);
    FileResult stamped =
        pack.write_text(std::string(stamp_dir) + STAMP, std::to_string(pictures.size()) + "\n");
    return stamped.error;
}

} // namespace

bool draw(FileSystem &source, const std::string &root) {
    std::string error = write_all(root, boost_icons(), BLESSINGS);
    std::vector<Picture> portraits;
    for (const std::string &id : spirit_ids(source))
        for (int stage = 0; stage < EVOLUTION_STAGES; ++stage)
            portraits.push_back(
                {std::string(SPIRITS) + id + "_e" + std::to_string(stage) + ".png", portrait(id, stage)});
    // Skipped after an earlier error, so the first message is the one reported.
    if (error.empty())
        error = write_all(root, portraits, SPIRITS);
    if (!error.empty())
        std::fprintf(stderr, "artgen: %s\n", error.c_str());
    return error.empty();
}

} // namespace artgen_hud_icons
