// Every picture is a shape given as "is this point inside", sampled four times a pixel for soft edges,
// filled with a vertical shade of its colour and rimmed with a darker line.

#include "artgen_forge.h"

#include "base/files.h"
#include "base/json.h"
#include "engine/image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string_view>

namespace artgen_forge {

namespace {

namespace fs = std::filesystem;
using Inside = std::function<bool(float x, float y)>;

Color forge_rgb(int r, int g, int b) {
    return Color(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f);
}

// Takes four samples a pixel, at a quarter and three quarters of its width and height, mapped to x
// and y from -1 to 1 with y down. `inside` is also asked about points up to `d` beyond that
// square, so a shape has to answer there too.
Image forge_render(int size, Color fill, const Inside &inside, float rim_dark = 0.55f) {
    Image image(size, size);
    const Color rim = fill.darkened(rim_dark);
    // The picture is 2 units wide, so a pixel is 2 / size and this step is 1.2 pixels; the rim
    // keeps that width at every picture size.
    const float d = 2.4f / float(size);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            int in = 0, edge = 0;
            for (int sy = 0; sy < 2; ++sy)
                for (int sx = 0; sx < 2; ++sx) {
                    const float x = (float(px) + 0.25f + 0.5f * float(sx)) / float(size) * 2.0f - 1.0f;
                    const float y = (float(py) + 0.25f + 0.5f * float(sy)) / float(size) * 2.0f - 1.0f;
                    if (!inside(x, y))
                        continue;
                    ++in;
                    // A sample belongs to the rim when a step of `d` left, right, up or down
                    // leaves the shape. Holes count as outside, so the gem's facet line and the
                    // cell's ring get dark borders as well.
                    if (!inside(x + d, y) || !inside(x - d, y) || !inside(x, y + d) || !inside(x, y - d))
                        ++edge;
                }
            if (in == 0)
                continue;
            const float shade = 1.0f - 0.3f * float(py) / float(size);
            Color c(fill.r * shade, fill.g * shade, fill.b * shade);
            // At least half of the inside samples must be rim: with 3 inside, 2 are enough (4 >=
            // 3) and 1 is not (2 < 3). Alpha is set after this swap, so rim pixels fade by
            // coverage too.
            if (edge * 2 >= in)
                c = rim;
            c.a = float(in) / 4.0f;
            image.set_pixel(px, py, c);
        }
    return image;
}

// A circle below y = 0.15 and a triangle above it, with its tip at y = -0.9. At the join the
// triangle's half width is 0.62 * 1.05 / 1.05 = 0.62, the circle's radius, so the outline has no
// step.
bool forge_drop(float x, float y) {
    if (y > 0.15f)
        return std::hypot(x, y - 0.15f) < 0.62f;
    return std::abs(x) < 0.62f * (y + 0.9f) / 1.05f;
}

// A blade from the top right to a guard and a grip at the bottom left.
bool forge_blade(float x, float y) {
    const float u = (x - y) * 0.7071f, v = (x + y) * 0.7071f; // along the blade, across it
    // The half width stays 0.14 up to u = 0.7, then shrinks to 0 at u = 0.95, which makes the
    // point. Guard and grip share the bound u = -0.45, one excluding it and the other including
    // it, so no gap opens between them.
    const bool blade =
        u > -0.35f && u < 0.95f && std::abs(v) < 0.14f * (1.0f - std::max(0.0f, u - 0.7f) / 0.25f);
    const bool guard = u > -0.45f && u < -0.35f && std::abs(v) < 0.36f;
    const bool grip = u > -0.85f && u <= -0.45f && std::abs(v) < 0.07f;
    const bool pommel = std::hypot(u + 0.9f, v) < 0.11f;
    return blade || guard || grip || pommel;
}

bool forge_gem(float x, float y) {
    // A cut stone: an octagon with a facet line across it.
    const float ax = std::abs(x), ay = std::abs(y);
    const bool stone = ax < 0.8f && ay < 0.8f && ax + ay < 1.15f;
    return stone && !(std::abs(y + 0.2f) < 0.04f && ax < 0.55f);
}

bool forge_plate(float x, float y) {
    // Distance past the inner square of half side 0.78, rounded by 0.18: the sides lie at 0.96,
    // (0.9, 0.9) is inside at 0.17 and (0.95, 0.95) is outside at 0.24.
    const float ax = std::max(0.0f, std::abs(x) - 0.78f), ay = std::max(0.0f, std::abs(y) - 0.78f);
    return std::hypot(ax, ay) < 0.18f;
}

bool forge_cell(float x, float y) {
    // A sunken square with an engraved ring.
    const float ax = std::abs(x), ay = std::abs(y);
    const float r = std::hypot(x, y);
    return ax < 0.94f && ay < 0.94f && !(r > 0.42f && r < 0.5f);
}

// The heap is the upper part of an ellipse centred at y = 0.75, cut flat at y = 0.8; its top is at
// 0.75 - 0.85 / 1.6, about 0.22, which leaves the motes clear above it.
bool forge_ash(float x, float y) {
    // A heap of ash under three rising motes.
    const bool heap = y > 0.1f && std::hypot(x * 0.8f, (y - 0.75f) * 1.6f) < 0.85f && y < 0.8f;
    const bool motes = std::hypot(x + 0.3f, y + 0.2f) < 0.14f || std::hypot(x - 0.15f, y + 0.45f) < 0.11f ||
                       std::hypot(x - 0.4f, y + 0.05f) < 0.09f;
    return heap || motes;
}

// Ids and paths from content name files: only plain relative ones are drawn.
bool forge_plain(std::string_view path) {
    // Two dots in a row are refused wherever they stand, so "a..b.png" fails as well as
    // "../b.png".
    if (path.empty() || path.front() == '/' || path.find("..") != std::string_view::npos)
        return false;
    return std::all_of(path.begin(), path.end(), [](char c) {
        // std::isalnum is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes, hence the cast.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '/' || c == '.' || c == '-';
    });
}

// Returns 1 on failure, so callers can test it directly and chain calls with ||. An error in
// making the folders is not reported by itself; it shows when the picture cannot be saved.
int forge_save(const fs::path &root, std::string_view path, const Image &image) {
    const fs::path file = root / std::string(path);
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (!image.save_png(file.string())) {
        std::fprintf(stderr, "artgen: cannot write %s\n", file.c_str());
        return 1;
    }
    return 0;
}

// Makes the folder itself, since no picture may have been saved there when the content gave none
// to draw.
int forge_stamp(const fs::path &root, std::string_view folder, int drawn) {
    std::error_code ec;
    fs::create_directories(root / std::string(folder), ec);
    RealFileSystem dir((root / std::string(folder)).string());
    if (FileResult stamped = dir.write_text(".artgen", std::to_string(drawn) + "\n"); !stamped) {
        std::fprintf(stderr, "artgen: %s\n", stamped.error.c_str());
        return 1;
    }
    return 0;
}

// An unreadable file, a parse error and a root that is not an object all give an empty Dict, so
// callers see them as a document without entries.
Dict forge_document(const std::string &data, std::string_view path) {
    RealFileSystem files(data);
    const auto text = files.read_text(path);
    const json::Parsed doc = text ? json::parse_object(*text) : json::Parsed{};
    return doc.ok() && doc.value.is_object() ? doc.value.get_object() : Dict{};
}

Color forge_soul_colour(std::string_view soul) {
    if (soul == "essence_grave")
        return forge_rgb(0x8f, 0xd0, 0x7a);
    if (soul == "essence_shadow")
        return forge_rgb(0x8f, 0xa8, 0xff);
    if (soul == "essence_ember")
        return forge_rgb(0xff, 0x8a, 0x52);
    // Any other soul id, the empty one included, gets this pale tone.
    return forge_rgb(0xd8, 0xe4, 0xe2);
}

} // namespace

// Works folder by folder: pictures first, then the stamp with their count. The first failure
// returns at once, so the stamp of that folder and all later pictures are not written.
int write(const std::string &data, const std::string &root) {
    const fs::path base = root;
    int essences = 0;
    for (const auto &[id, colour] :
         {std::pair{"ember", forge_rgb(0xff, 0x9a, 0x3c)}, std::pair{"grave", forge_rgb(0x8d, 0xf0, 0x7a)},
          std::pair{"shadow", forge_rgb(0xb4, 0x8c, 0xff)}}) {
        if (forge_save(base, std::string("assets/presentation/icons/essences/essence_") + id + ".png",
                       forge_render(48, colour, forge_drop)))
            return 1;
        ++essences;
    }
    if (forge_stamp(base, "assets/presentation/icons/essences", essences))
        return 1;

    int blades = 0;
    const Dict souls = forge_document(data, "economy/soul_weapons.json");
    for (const Value &v : json::list(souls, "recipes")) {
        if (!v.is_object())
            continue;
        const std::string icon = json::text(v.get_object(), "result_icon");
        // Both tests are needed: "assets/soul_weapons/../x.png" has the right prefix and is
        // stopped by forge_plain, while a plain path into another folder is stopped by the prefix.
        // A refused recipe is skipped without failing the run.
        if (!icon.starts_with("assets/soul_weapons/") || !forge_plain(icon))
            continue;
        if (forge_save(base, icon,
                       forge_render(128, forge_soul_colour(json::text(v.get_object(), "soul")), forge_blade)))
            return 1;
        // Counts recipes drawn, not files: two recipes naming the same icon add 2, and the later
        // one's colour stays.
        ++blades;
    }
    if (forge_stamp(base, "assets/soul_weapons", blades))
        return 1;

    int engraving = 0;
    const Dict doc = forge_document(data, "economy/engraving_v1.json");
    const Color pale = forge_rgb(0xf2, 0xf2, 0xf6);
    for (const auto &[key, value] : json::rec(doc, "shapes")) {
        (void)key;
        const std::string gem = value.is_object() ? json::text(value.get_object(), "gem") : "";
        if (!gem.starts_with("assets/engraving/") || !forge_plain(gem))
            continue;
        if (forge_save(base, gem, forge_render(64, pale, forge_gem, 0.35f)))
            return 1;
        ++engraving;
    }
    const List &plates = json::list(doc, "rarity_plates");
    const List &colours = json::list(doc, "rarity_colors");
    for (size_t i = 0; i < plates.size(); ++i) {
        const std::string plate = plates[i].is_string() ? std::string(plates[i].get_string()) : "";
        if (!plate.starts_with("assets/engraving/") || !forge_plain(plate))
            continue;
        // Colours pair with plates by index. A plate past the end of the colour list, or one whose
        // entry is not a string or not a readable hex colour, falls back to `pale`.
        const std::optional<Color> c = i < colours.size() && colours[i].is_string()
                                           ? Color::from_hex(colours[i].get_string())
                                           : std::nullopt;
        if (forge_save(base, plate, forge_render(64, c.value_or(pale).darkened(0.55f), forge_plate, 0.2f)))
            return 1;
        ++engraving;
    }
    // Saved after the content's pictures, so these two win if a gem or plate names the same path.
    if (forge_save(base, "assets/engraving/cell.png",
                   forge_render(64, forge_rgb(0x3a, 0x30, 0x48), forge_cell, 0.4f)) ||
        forge_save(base, "assets/engraving/chaos_ash.png", forge_render(48, pale, forge_ash, 0.4f)))
        return 1;
    engraving += 2;
    return forge_stamp(base, "assets/engraving", engraving);
}

} // namespace artgen_forge
