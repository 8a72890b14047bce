/*
 * Draws square portrait frames and tunic icons pixel by pixel and saves them as PNG files under
 * the packaged root. The frames come from a fixed list of file names, which also picks their
 * colours; the tunics come from the rows of a JSON document, whose rank sets the shades. Frames
 * are written first, then the rows' icons, the arena icon and finally a stamp with a count for
 * each of the two folders. A failed write ends the run before the stamps.
 */
#include "artgen_garb_frames.h"

#include "artgen_files.h"

#include "base/files.h"
#include "base/json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace artgen_garb_frames {

namespace {

constexpr const char *GARB_STAMP = ".artgen";

// Turns the helper's true for success into 0, so that a nonzero result means failure as in
// `write`.
int garb_write_picture(const std::string &root, const std::string &path, const Image &image) {
    return artgen_files::save(root, path, image) ? 0 : 1;
}

int garb_stamp(const std::string &root, const char *dir, size_t count) {
    return artgen_files::stamp(root, dir, GARB_STAMP, count) ? 0 : 1;
}

} // namespace

Color ring(std::string_view file) {
    if (file == "bronze.png")
        return Color::bytes(0xb0, 0x6a, 0x32);
    if (file == "silver.png")
        return Color::bytes(0xc4, 0xcc, 0xdc);
    if (file == "ember.png")
        return Color::bytes(0xf0, 0xa8, 0x28);
    if (file == "mythic.png")
        return Color::bytes(0xa0, 0x50, 0xe6);
    if (file == "arena.png")
        return Color::bytes(0xc8, 0x2c, 0x34);
    return Color::bytes(0x90, 0x90, 0x90);
}

// The ring is flat with a dark line at both edges, so a probe at its middle reads the colour itself.
Image frame(std::string_view file) {
    const Color fill = ring(file), edge = fill.darkened(0.55f);
    // (96 - 72) / 2 = 12 pixels: distances 0 and 11 from the edge are the dark lines, 1 to 10 the
    // ring's colour.
    const int border = (FRAME_SIZE - FRAME_OPENING) / 2;
    Image image(FRAME_SIZE, FRAME_SIZE);
    for (int y = 0; y < FRAME_SIZE; ++y)
        for (int x = 0; x < FRAME_SIZE; ++x) {
            const int from_edge = std::min({x, y, FRAME_SIZE - 1 - x, FRAME_SIZE - 1 - y});
            if (from_edge >= border)
                continue;
            image.set_pixel(x, y, from_edge == 0 || from_edge == border - 1 ? edge : fill);
        }
    return image;
}

Image garb_icon(int rank) {
    // Ranks below 0 look like 0 and those above 30 like 30. Rank 15 gives t = 0.5: cloth darkened
    // by 0.25, trim (0.8, 0.65, 0.2).
    const float t = std::clamp(float(rank) / 30.0f, 0.0f, 1.0f);
    const Color cloth = Color::bytes(70, 96, 150).darkened(0.5f * t);
    const Color trim = Color(0.6f + 0.4f * t, 0.5f + 0.3f * t, 0.2f, 1.0f);
    Image image(GARB_SIZE, GARB_SIZE);
    for (int y = 0; y < GARB_SIZE; ++y)
        for (int x = 0; x < GARB_SIZE; ++x) {
            const float fx = (float(x) + 0.5f) / GARB_SIZE - 0.5f, fy = (float(y) + 0.5f) / GARB_SIZE;
            // Sleeves out to the sides near the top, a body narrowing to the hem.
            const bool sleeves = fy > 0.18f && fy < 0.42f && std::abs(fx) < 0.44f;
            const bool body = fy > 0.14f && fy < 0.92f && std::abs(fx) < 0.2f + 0.08f * fy;
            const bool collar = fy < 0.22f && std::abs(fx) < 0.08f;
            // Tested before the body, so it cuts the neck opening out of it.
            if (collar)
                continue;
            if (body || sleeves)
                image.set_pixel(x, y, std::abs(fx) < 0.03f || fy > 0.86f ? trim : cloth);
        }
    return image;
}

int write(const std::string &source, const std::string &root) {
    for (const char *file : {"bronze.png", "silver.png", "ember.png", "mythic.png", "arena.png"})
        if (garb_write_picture(root, std::string(FRAME_DIR) + "/" + file, frame(file)))
            return 1;
    RealFileSystem data(source);
    const std::optional<std::string> text = data.read_text(GARBS);
    const json::Parsed doc = text ? json::parse_object(*text) : json::Parsed{};
    size_t drawn = 0;
    if (doc.ok())
        for (const Value &v : json::list(doc.value.get_object(), "garbs")) {
            const Dict *row = v.if_object();
            // A row that is not an object gives an empty icon and is skipped below, so `row` is
            // never null where the rank is read.
            const std::string icon = row ? json::text(*row, "icon") : "";
            if (icon.empty() || !path_ok(icon))
                continue;
            if (garb_write_picture(root, icon, garb_icon(int(json::whole(*row, "rank")))))
                return 1;
            ++drawn;
        }
    if (garb_write_picture(root, std::string(GARB_DIR) + "/arena.png", garb_icon(30)))
        return 1;
    // The 5 must match the number of frame files listed above; the extra 1 is the arena garb,
    // which has no row.
    if (garb_stamp(root, FRAME_DIR, 5) || garb_stamp(root, GARB_DIR, drawn + 1))
        return 1;
    return 0;
}

} // namespace artgen_garb_frames
