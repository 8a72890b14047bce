// Each picture is a disc in its stat's colour under a bone glyph, sampled four times a pixel for soft
// edges; later layers cover earlier ones.

#include "artgen_mastery_art.h"

#include "base/files.h"
#include "engine/image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace artgen_mastery_art {

namespace {

// Only mastery.png goes in this folder; the other four pictures go to folders of their own, so the
// stamp here speaks for files outside it too.
constexpr const char *MASTERY_STAMP_DIR = "assets/presentation/icons/skill_tab";
constexpr const char *MASTERY_STAMP = ".artgen";
constexpr int MASTERY_SIZE = 64;

// Points in units of the picture, centred: x and y from -1 to 1, y down.
using MasteryShape = std::function<bool(float x, float y)>;
// The picture holds its layers from back to front. Only the colour's red, green and blue are used
// when it is drawn; its alpha is not read.
struct MasteryLayer {
    Color color;
    MasteryShape inside;
};
// The path is a view of a string literal, so it stays valid after the picture that carries it is
// gone.
struct MasteryPicture {
    std::string_view path;
    std::vector<MasteryLayer> layers;
};

Color mastery_rgb(int r, int g, int b) {
    return Color(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f);
}

// The centre and radius are captured by value, because the returned shape is called long after
// this function has ended.
MasteryShape mastery_disc(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) < r; };
}

// A thick line with round ends: the point is projected onto the segment, the projection is held
// between the two ends, and the distance to that spot is compared with `w`, which is half the
// thickness. The ends must differ, or the division is by zero. For the bar from (-0.25, 0.45) to
// (0.25, 0.45) with w 0.1, the point (0.3, 0.45) gives t = 1.1, held to 1, and a distance of 0.05,
// so it is inside the round end.
MasteryShape mastery_bar(float x0, float y0, float x1, float y1, float w) {
    return [=](float x, float y) {
        const float dx = x1 - x0, dy = y1 - y0;
        const float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) < w;
    };
}

// A diamond of half width `w` and half height `h` about (cx, cy).
MasteryShape mastery_diamond(float cx, float cy, float w, float h) {
    return [=](float x, float y) { return std::abs(x - cx) / w + std::abs(y - cy) / h < 1.0f; };
}

// Builds the whole list afresh on each call. The order inside a picture matters: the ground comes
// first and the dark eyes after the bone disc, or they would be covered.
std::vector<MasteryPicture> mastery_pictures() {
    const Color bone = mastery_rgb(240, 226, 196), dark = mastery_rgb(36, 28, 22);
    // A radius of 0.95 leaves about one and a half clear pixels between the disc and the picture's
    // side.
    const auto ground = [](Color c) { return MasteryLayer{c, mastery_disc(0, 0, 0.95f)}; };
    return {
        {"assets/presentation/icons/skill_tab/mastery.png",
         {ground(mastery_rgb(150, 104, 40)),
          {bone, mastery_diamond(0, 0, 0.55f, 0.75f)},
          {mastery_rgb(236, 184, 94), mastery_diamond(0, 0, 0.3f, 0.45f)}}},
        {"assets/presentation/growth_stats_v01/stat_skill_damage_v01.png",
         {ground(mastery_rgb(60, 90, 170)),
          {bone, mastery_diamond(0, 0, 0.2f, 0.75f)},
          {bone, mastery_diamond(0, 0, 0.75f, 0.2f)}}},
        {"assets/presentation/growth_stats_v01/stat_boss_damage_v01.png",
         {ground(mastery_rgb(150, 40, 40)),
          {bone, mastery_disc(0, -0.1f, 0.5f)},
          {dark, mastery_disc(-0.2f, -0.12f, 0.12f)},
          {dark, mastery_disc(0.2f, -0.12f, 0.12f)},
          {bone, mastery_bar(-0.25f, 0.45f, 0.25f, 0.45f, 0.1f)}}},
        {"assets/presentation/growth_stats_v01/stat_monster_damage_v01.png",
         {ground(mastery_rgb(110, 80, 50)),
          {bone, mastery_bar(-0.45f, -0.5f, -0.15f, 0.5f, 0.09f)},
          {bone, mastery_bar(-0.15f, -0.5f, 0.15f, 0.5f, 0.09f)},
          {bone, mastery_bar(0.15f, -0.5f, 0.45f, 0.5f, 0.09f)}}},
        {"assets/presentation/icons/ad_items/blessing_xp.png",
         {ground(mastery_rgb(110, 70, 160)),
          {bone, mastery_bar(0, 0.55f, 0, -0.45f, 0.12f)},
          {bone, mastery_bar(-0.4f, -0.05f, 0, -0.5f, 0.12f)},
          {bone, mastery_bar(0.4f, -0.05f, 0, -0.5f, 0.12f)}}},
    };
}

Image mastery_render(const MasteryPicture &p) {
    Image image(MASTERY_SIZE, MASTERY_SIZE);
    for (int py = 0; py < MASTERY_SIZE; ++py)
        for (int px = 0; px < MASTERY_SIZE; ++px) {
            Color out(0, 0, 0, 0);
            for (const MasteryLayer &layer : p.layers) {
                int hits = 0;
                for (int s = 0; s < 4; ++s) {
                    // The four samples sit a quarter and three quarters of the way across the
                    // pixel in both directions: `s % 2` picks the column and `s / 2` the row. For
                    // pixel 0 the two columns fall at about -0.992 and -0.977.
                    const float x = (float(px) + 0.25f + 0.5f * float(s % 2)) / float(MASTERY_SIZE) * 2 - 1;
                    const float y = (float(py) + 0.25f + 0.5f * float(s / 2)) / float(MASTERY_SIZE) * 2 - 1;
                    hits += layer.inside(x, y) ? 1 : 0;
                }
                if (hits == 0)
                    continue;
                const float a = float(hits) / 4.0f;
                // Moves the pixel toward the layer by the share of samples it covers, and the
                // alpha toward 1 by the same share. With two hits, bone's red of 240 over a ground
                // of 60 gives 150; four hits replace what lay below.
                out = Color(out.r + (layer.color.r - out.r) * a, out.g + (layer.color.g - out.g) * a,
                            out.b + (layer.color.b - out.b) * a, out.a + (1 - out.a) * a);
            }
            image.set_pixel(px, py, out);
        }
    return image;
}

} // namespace

// The list is a temporary, but the views returned point at literals and outlive it.
std::vector<std::string_view> paths() {
    std::vector<std::string_view> out;
    for (const MasteryPicture &p : mastery_pictures())
        out.push_back(p.path);
    return out;
}

int write(const std::string &root) {
    for (const MasteryPicture &p : mastery_pictures()) {
        const std::filesystem::path file = std::filesystem::path(root) / p.path;
        // The error code keeps create_directories from throwing. Its value is not read, so a
        // folder that cannot be made is left for the save to report.
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (!mastery_render(p).save_png(file.string())) {
            std::fprintf(stderr, "artgen: cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    RealFileSystem stamp_dir((std::filesystem::path(root) / MASTERY_STAMP_DIR).string());
    // Written last: a picture that fails returns earlier and leaves the stamp untouched. The text
    // is the number of pictures and a line end, here 5.
    if (FileResult stamped =
            stamp_dir.write_text(MASTERY_STAMP, std::to_string(mastery_pictures().size()) + "\n");
        !stamped) {
        std::fprintf(stderr, "artgen: %s\n", stamped.error.c_str());
        return 1;
    }
    return 0;
}

} // namespace artgen_mastery_art
