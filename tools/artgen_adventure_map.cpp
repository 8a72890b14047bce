// Each picture is a list of layers, each a shape given as "is this point inside" in a colour, sampled
// four times a pixel for soft edges; later layers cover earlier ones.

#include "artgen_adventure_map.h"

#include "engine/image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace artgen_adventure_map {

namespace {

// Points in units of the picture, centred: x and y from -1 to 1, y down.
using MapShape = std::function<bool(float x, float y)>;
// One coat of paint: wherever `inside` holds, `color` is used. Position in the picture's list
// decides what stays visible, so reordering layers changes the image.
struct MapLayer {
    Color color;
    // Called with sample positions inside the picture, once per sample and layer, so it should be
    // cheap and free of side effects.
    MapShape inside;
};
struct MapPicture {
    // Relative to the root given to `write`. A view does not own its text, so it has to point at
    // storage that outlives the picture; the string literals in `map_pictures` do.
    std::string_view path;
    int width, height;
    std::vector<MapLayer> layers;
};

// Takes channels from 0 to 255 and scales them to 0 to 1, with no clamping. The default alpha of
// 255 becomes 1, fully opaque.
Color map_rgb(int r, int g, int b, int a = 255) {
    return Color(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, float(a) / 255.0f);
}
// The lambda copies its parameters, as in the other shape makers, because it is called long after
// this function has returned. Both axes run from -1 to 1 whatever the picture's proportions, so a
// disc is round in a square picture alone: radius 0.98 on a 96 by 80 seal spans about 47 pixels
// sideways and 39 up and down.
MapShape map_disc(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) < r; };
}
// The inner radius counts as inside and the outer one does not, so rings that share a radius meet
// without overlap or gap.
MapShape map_ring(float cx, float cy, float r0, float r1) {
    return [=](float x, float y) {
        const float d = std::hypot(x - cx, y - cy);
        return d >= r0 && d < r1;
    };
}
// Edges in the order left, top, right, bottom. As y points down, `t` must be less than `b`;
// swapped edges give a shape that contains nothing.
MapShape map_box(float l, float t, float r, float b) {
    return [=](float x, float y) { return x > l && x < r && y > t && y < b; };
}
// A thick line with round ends: a point is inside when its distance to the segment is below `w`,
// so `w` is half the thickness. The two ends must differ, since the squared length is the divisor.
MapShape map_bar(float x0, float y0, float x1, float y1, float w) {
    return [=](float x, float y) {
        const float dx = x1 - x0, dy = y1 - y0;
        // How far along the segment the nearest point lies, held to 0 to 1 so that it never leaves
        // the segment. For a bar from (-0.7, -0.7) to (0.7, -0.7) and the point (0.8, -0.7), 2.1 /
        // 1.96 is clamped to 1; the distance to that end is 0.1, which is inside when `w` is 0.14.
        const float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) < w;
    };
}
MapShape map_diamond(float cx, float cy, float rx, float ry) {
    return [=](float x, float y) { return std::fabs(x - cx) / rx + std::fabs(y - cy) / ry < 1.0f; };
}

// Builds the whole list anew on each call. The local colours and the two helper lambdas may be
// captured by reference because they are used before the return; what leaves the function holds
// copies.
std::vector<MapPicture> map_pictures() {
    const Color gold = map_rgb(236, 184, 94), bone = map_rgb(241, 230, 203), ink = map_rgb(44, 34, 26);
    const Color ember = map_rgb(255, 176, 90), hot = map_rgb(255, 236, 190), grey = map_rgb(150, 144, 136);
    const Color pale = map_rgb(220, 214, 200), moss = map_rgb(96, 170, 120), violet = map_rgb(160, 120, 220);
    // The seals share one design and differ in `rim`, which colours both the solid outer band and
    // the fainter inner ring.
    auto seal = [&](std::string_view path, Color rim) {
        return MapPicture{path,
                          96,
                          80,
                          {{ink, map_disc(0, 0, 0.98f)},
                           {rim, map_ring(0, 0, 0.82f, 0.98f)},
                           {rim.with_alpha(0.35f), map_ring(0, 0, 0.6f, 0.66f)}}};
    };
    // Fixes the icon size at 48 by 48. The layers arrive by value so they can be moved into the
    // picture.
    auto icon = [&](std::string_view path, std::vector<MapLayer> layers) {
        return MapPicture{path, 48, 48, std::move(layers)};
    };
    // Each entry needs a path of its own: `write` skips a file that exists, so a second entry with
    // the same path would not be drawn. The boss bell is therefore listed twice, once for each
    // folder.
    return {
        // A small warm dot, brighter at its heart.
        {"assets/presentation/map_v2/path_ember.png",
         10,
         14,
         {{ember.with_alpha(0.8f), map_disc(0, 0, 0.95f)}, {hot, map_disc(0, 0, 0.45f)}}},
        seal("assets/presentation/map_v2/seal_current.png", gold),
        seal("assets/presentation/map_v2/seal_cleared.png", pale),
        seal("assets/presentation/map_v2/seal_locked.png", grey),
        icon("assets/presentation/map_v2/icons/mine.png", {{bone, map_bar(-0.7f, 0.7f, 0.5f, -0.5f, 0.12f)},
                                                           {grey, map_bar(0.1f, -0.8f, 0.8f, -0.1f, 0.16f)}}),
        icon("assets/presentation/map_v2/icons/belfry.png", {{gold, map_box(-0.5f, -0.3f, 0.5f, 0.8f)},
                                                             {gold, map_diamond(0, -0.5f, 0.6f, 0.4f)},
                                                             {ink, map_disc(0, 0.25f, 0.22f)}}),
        icon("assets/presentation/map_v2/icons/boss_bell.png", {{ember, map_disc(0, 0, 0.62f)},
                                                                {ember, map_box(-0.75f, 0.2f, 0.75f, 0.55f)},
                                                                {bone, map_disc(0, 0.7f, 0.15f)}}),
        icon("assets/presentation/map_v2/icons/vigil_font.png",
             {{moss, map_box(-0.7f, 0.1f, 0.7f, 0.4f)},
              {moss, map_box(-0.2f, 0.4f, 0.2f, 0.9f)},
              {hot, map_diamond(0, -0.35f, 0.25f, 0.45f)}}),
        icon("assets/presentation/map_v2/icons/soul_splinter.png",
             {{violet, map_diamond(0, 0, 0.45f, 0.9f)}, {bone, map_diamond(-0.1f, -0.2f, 0.12f, 0.35f)}}),
        icon("assets/presentation/map_v2/icons/experience.png",
             {{moss, map_disc(0, 0, 0.85f)}, {bone, map_diamond(0, 0, 0.5f, 0.5f)}}),
        icon("assets/presentation/map_v2/icons/quest_scroll.png",
             {{pale, map_box(-0.55f, -0.7f, 0.55f, 0.7f)},
              {gold, map_bar(-0.7f, -0.7f, 0.7f, -0.7f, 0.14f)},
              {gold, map_bar(-0.7f, 0.7f, 0.7f, 0.7f, 0.14f)},
              {ink, map_box(-0.35f, -0.3f, 0.35f, -0.2f)},
              {ink, map_box(-0.35f, 0.05f, 0.35f, 0.15f)}}),
        icon("assets/presentation/map_v2/icons/map_glyph.png",
             {{pale, map_box(-0.8f, -0.6f, 0.8f, 0.6f)},
              {ink, map_bar(-0.27f, -0.6f, -0.27f, 0.6f, 0.05f)},
              {ink, map_bar(0.27f, -0.6f, 0.27f, 0.6f, 0.05f)},
              {ember, map_disc(0.5f, -0.1f, 0.14f)}}),
        icon("assets/presentation/map_v2/icons/diary.png",
             {{map_rgb(120, 60, 40), map_box(-0.6f, -0.8f, 0.6f, 0.8f)},
              {gold, map_box(-0.6f, -0.8f, -0.4f, 0.8f)},
              {gold, map_diamond(0.1f, 0, 0.25f, 0.3f)}}),
        // The tabs: a bounty sign and a cave mouth.
        icon("assets/presentation/map_v2/icons/tab_adventure.png",
             {{gold, map_box(-0.08f, -0.9f, 0.08f, 0.9f)},
              {pale, map_box(-0.7f, -0.6f, 0.6f, 0.1f)},
              {ink, map_diamond(-0.05f, -0.25f, 0.2f, 0.2f)}}),
        icon("assets/presentation/map_v2/icons/tab_dungeon.png", {{grey, map_disc(0, 0.3f, 0.85f)},
                                                                  {ink, map_disc(0, 0.45f, 0.5f)},
                                                                  {ember, map_disc(0, 0.55f, 0.14f)}}),
        // The hub's doors to the world boss and the guild.
        icon("assets/presentation/icons/boss_bell.png", {{ember, map_disc(0, 0, 0.62f)},
                                                         {ember, map_box(-0.75f, 0.2f, 0.75f, 0.55f)},
                                                         {bone, map_disc(0, 0.7f, 0.15f)}}),
        icon("assets/presentation/icons/guild_door.png",
             {{map_rgb(120, 60, 40), map_box(-0.6f, -0.5f, 0.6f, 0.9f)},
              {map_rgb(120, 60, 40), map_disc(0, -0.5f, 0.6f)},
              {gold, map_bar(0, -0.9f, 0, 0.9f, 0.06f)},
              {gold, map_disc(0.3f, 0.25f, 0.09f)}}),
        // The oath chapters' markers, one sign each.
        icon("assets/presentation/map_v2/icons/oath_lantern.png",
             {{grey, map_bar(0, 0.9f, 0, -0.2f, 0.08f)},
              {gold, map_box(-0.35f, -0.7f, 0.35f, -0.05f)},
              {hot, map_diamond(0, -0.38f, 0.18f, 0.25f)}}),
        icon("assets/presentation/map_v2/icons/oath_mill.png",
             {{map_rgb(90, 130, 170), map_box(-0.9f, 0.5f, 0.9f, 0.9f)},
              {bone, map_ring(0, -0.1f, 0.45f, 0.62f)},
              {bone, map_bar(-0.62f, -0.1f, 0.62f, -0.1f, 0.07f)},
              {bone, map_bar(0, -0.72f, 0, 0.52f, 0.07f)}}),
        icon("assets/presentation/map_v2/icons/oath_banner.png",
             {{grey, map_bar(-0.5f, -0.9f, -0.5f, 0.9f, 0.07f)},
              {ember, map_box(-0.45f, -0.8f, 0.6f, -0.05f)},
              {ink, map_diamond(0.6f, -0.42f, 0.25f, 0.38f)}}),
        icon("assets/presentation/map_v2/icons/oath_salt.png",
             {{pale, map_diamond(0, 0, 0.55f, 0.85f)},
              {bone, map_diamond(0, 0, 0.85f, 0.3f)},
              {map_rgb(140, 170, 190), map_disc(0, 0, 0.18f)}}),
        icon("assets/presentation/map_v2/icons/oath_bell.png", {{gold, map_disc(0, -0.15f, 0.55f)},
                                                                {gold, map_box(-0.7f, -0.1f, 0.7f, 0.5f)},
                                                                {ink, map_disc(0, 0.72f, 0.14f)},
                                                                {grey, map_bar(0, -0.95f, 0, -0.6f, 0.07f)}}),
        icon("assets/presentation/map_v2/icons/oath_scales.png",
             {{gold, map_bar(0, -0.8f, 0, 0.8f, 0.07f)},
              {gold, map_bar(-0.75f, -0.5f, 0.75f, -0.5f, 0.07f)},
              {bone, map_disc(-0.6f, 0.05f, 0.28f)},
              {bone, map_disc(0.6f, 0.05f, 0.28f)},
              {gold, map_box(-0.4f, 0.75f, 0.4f, 0.9f)}}),
        icon("assets/presentation/map_v2/icons/oath_furnace.png",
             {{grey, map_box(-0.75f, -0.5f, 0.75f, 0.9f)},
              {ink, map_disc(0, 0.35f, 0.4f)},
              {ember, map_diamond(0, 0.3f, 0.25f, 0.4f)},
              {grey, map_box(-0.2f, -0.95f, 0.2f, -0.45f)}}),
        icon("assets/presentation/map_v2/icons/oath_cord.png",
             {{ember, map_ring(0, 0, 0.55f, 0.72f)},
              {hot, map_bar(-0.8f, 0.8f, 0.8f, -0.8f, 0.09f)},
              {gold, map_disc(0, 0, 0.2f)}}),
        icon("assets/presentation/map_v2/icons/road.png", {{bone, map_bar(-0.2f, 0.9f, 0.3f, -0.9f, 0.16f)},
                                                           {ember, map_disc(-0.5f, 0.2f, 0.16f)},
                                                           {ember, map_disc(0.6f, -0.3f, 0.16f)}}),
    };
}

// Turns the layer list into pixels by averaging four samples per pixel, each of which takes the
// colour of the last layer containing it.
Image map_render(const MapPicture &p) {
    Image img(p.width, p.height);
    // Half the size is both the centre in pixels and the scale that brings pixel positions into -1
    // to 1.
    const float half_w = float(p.width) / 2, half_h = float(p.height) / 2;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // Sums over the samples, with colour weighted by alpha.
            float r = 0, g = 0, b = 0, a = 0;
            // The samples form a 2 by 2 grid: `s % 2` picks the column and `s / 2`, an integer
            // division, the row.
            for (int s = 0; s < 4; ++s) {
                // Samples sit 0.25 and 0.75 into the pixel. In a 48 pixel wide icon the first is
                // (0.25 - 24) / 24, about -0.99, and the last about 0.99, so the edges at -1 and 1
                // are never touched.
                const float u = (float(x) + 0.25f + 0.5f * float(s % 2) - half_w) / half_w;
                const float v = (float(y) + 0.25f + 0.5f * float(s / 2) - half_h) / half_h;
                // Stays transparent when no layer contains the sample.
                Color c(0, 0, 0, 0);
                // Runs through all layers without stopping, so the last match wins. The colour is
                // replaced, alpha included, not blended with what lies beneath.
                for (const MapLayer &l : p.layers)
                    if (l.inside(u, v))
                        c = l.color;
                // Weighting by alpha keeps empty samples, which are black, from darkening the
                // edges.
                r += c.r * c.a;
                g += c.g * c.a;
                b += c.b * c.a;
                a += c.a;
            }
            // Skips wholly empty pixels, which would divide by zero. Colour is divided by the
            // summed alpha, but alpha by the sample count: with two of four samples opaque, the
            // pixel keeps the full colour at alpha 0.5.
            if (a > 0)
                img.set_pixel(x, y, Color(r / a, g / a, b / a, a / 4));
        }
    return img;
}

} // namespace

// Draws the pictures that do not exist yet under `root` and returns an exit-style status: 0 when
// all are present, 1 at the first that cannot be saved, leaving those already written. Existence
// alone is tested, so after changing a picture's layers its old file must be deleted to be drawn
// again.
int write(const std::string &root) {
    for (const MapPicture &p : map_pictures()) {
        const std::filesystem::path file = std::filesystem::path(root) / p.path;
        // A picture drawn before, by this run or another step of it, is kept.
        if (std::filesystem::exists(file))
            continue;
        // Passing an error code keeps a file system error from throwing. It is not read; the
        // result of `save_png` decides whether the picture succeeded.
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (!map_render(p).save_png(file.string())) {
            std::fprintf(stderr, "artgen: cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace artgen_adventure_map
