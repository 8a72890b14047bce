// Each picture is a list of layers, each a shape given as "is this point inside" in a colour,
// sampled four times a pixel for soft edges; later layers cover earlier ones.

#include "artgen_result_art.h"

#include "base/files.h"
#include "engine/image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace artgen_result_art {

namespace {

// Draws a fixed catalogue of interface pictures, either all of them to disk or a single one in
// memory. pictures() builds the catalogue, taking in the badges and the hero page's entries; each
// entry is a path, a size and layers of shapes. render turns an entry into an Image, and draw,
// paths and write all start from the same catalogue, so they agree on what exists. write saves the
// pictures first and the stamp last, so a run that fails on a picture does not write the stamp.
constexpr const char *STAMP_DIR = "assets/presentation/ui/ad_gold";
// Holds the number of pictures as text with a line end, at present 36: fifteen listed in
// pictures(), nine badges and twelve from the hero page.
constexpr const char *STAMP = ".artgen";

// Points in units of the picture, centred: x and y from -1 to 1, y down.
using Shape = std::function<bool(float x, float y)>;
struct Layer {
    Color color;
    Shape inside;
};
// The path is a view without ownership. Each one in the catalogue points at a string literal,
// which is what lets paths() hand the views out after the catalogue is gone.
struct Picture {
    std::string_view path;
    int size;
    std::vector<Layer> layers;
};

Color rgb(int r, int g, int b) {
    return Color(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f);
}

// The border is not part of the disc. The numbers are captured by value, so the closure can be
// stored in a layer and used long after this call.
Shape disc(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) < r; };
}
// Takes left, top, right and bottom with y downwards. A box from -1 to 1 fills the whole picture,
// since the samples lie strictly between those limits.
Shape box(float l, float t, float r, float b) {
    return [=](float x, float y) { return x > l && x < r && y > t && y < b; };
}
// A bar of half width `w` from (x0, y0) to (x1, y1).
Shape bar(float x0, float y0, float x1, float y1, float w) {
    return [=](float x, float y) {
        const float dx = x1 - x0, dy = y1 - y0;
        // The nearest place on the line, as a share from 0 to 1; the clamp gives the bar round
        // ends. The two ends must not coincide, as their squared distance is the divisor.
        const float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) < w;
    };
}
// Always centred on the picture, unlike disc. With 0.7 and 0.9 it borders a disc of radius 0.9, as
// on the clock's face.
Shape ring(float r0, float r1) {
    return [=](float x, float y) {
        const float r = std::hypot(x, y);
        return r > r0 && r < r1;
    };
}
// The corners may be given in either turning direction, because the test accepts all three signs
// positive or all three negative.
Shape triangle(float ax, float ay, float bx, float by, float cx, float cy) {
    return [=](float x, float y) {
        auto side = [](float px, float py, float qx, float qy, float x, float y) {
            return (qx - px) * (y - py) - (qy - py) * (x - px);
        };
        // Each value tells by its sign on which side of an edge the point lies. For the play mark,
        // the centre gives -0.27, -0.225 and -0.225, so it is inside. Zero counts for both signs,
        // so the edges belong to the triangle and shapes that meet there leave no gap.
        const float d1 = side(ax, ay, bx, by, x, y), d2 = side(bx, by, cx, cy, x, y),
                    d3 = side(cx, cy, ax, ay, x, y);
        return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
    };
}

// The analysis button's three bars, placed as the button's own drawn stand-in places them.
std::vector<Layer> chart() {
    const Color gold = rgb(255, 191, 26);
    std::vector<Layer> layers = {{rgb(138, 106, 62), box(-1, -1, 1, 1)},
                                 {rgb(15, 13, 13), box(-0.92f, -0.92f, 0.92f, 0.92f)}};
    // Heights are shares of the button's side, turned into picture units by doubling.
    const float heights[] = {0.25f, 0.45f, 0.6f};
    for (int i = 0; i < 3; ++i) {
        // The positions are shares from 0 to 1, mapped by -1 + 2 * share. The first bar starts at
        // 0.22, which is -0.56, and stands on 0.78, which is 0.56; its top is 0.56 - 0.5 = 0.06.
        // The third one reaches up to -0.64.
        const float l = -1 + 2 * (0.22f + 0.22f * float(i));
        const float base = -1 + 2 * 0.78f;
        layers.push_back({gold, box(l, base - 2 * heights[i], l + 2 * 0.14f, base)});
    }
    return layers;
}

Shape shield(float inset) {
    const Shape top = box(-0.8f + inset, -0.85f + inset, 0.8f - inset, 0.2f);
    const Shape point = triangle(-0.8f + inset, 0.2f, 0.8f - inset, 0.2f, 0, 0.95f - 1.4f * inset);
    // Copies both shapes into the closure, as the locals end with the call. The box leaves out y
    // 0.2 but the triangle includes it, so the seam is closed.
    return [=](float x, float y) { return top(x, y) || point(x, y); };
}

// The promotion badges, numbered from 01: a shield in a colour of its own, so each rank's badge is
// told apart in a picture, and one pip per number along its top.
constexpr std::string_view BADGES[] = {
    "assets/presentation/promotion/badge_01.png", "assets/presentation/promotion/badge_02.png",
    "assets/presentation/promotion/badge_03.png", "assets/presentation/promotion/badge_04.png",
    "assets/presentation/promotion/badge_05.png", "assets/presentation/promotion/badge_06.png",
    "assets/presentation/promotion/badge_07.png", "assets/presentation/promotion/badge_08.png",
    "assets/presentation/promotion/badge_09.png",
};

// Numbers start at 1. There are as many colours as badges, so each badge has its own; a tenth
// would start again at the first colour.
Color badge_colour(int number) {
    const Color colours[] = {rgb(150, 150, 156), rgb(70, 150, 90),   rgb(60, 110, 200),
                             rgb(150, 80, 200),  rgb(210, 140, 40),  rgb(200, 60, 50),
                             rgb(40, 170, 180),  rgb(240, 220, 120), rgb(30, 30, 40)};
    return colours[(number - 1) % std::size(colours)];
}

// The number must be from 1 to the size of BADGES, since it indexes that array directly; the loop
// in pictures() keeps to this range.
Picture badge(int number) {
    std::vector<Layer> layers = {{rgb(96, 72, 36), shield(0)}, {badge_colour(number), shield(0.14f)}};
    // Pips are 0.1 wide and 0.14 apart, so they stay separate. The row grows rightwards from -0.49
    // and is not centred: badge 3 ends at -0.21, badge 9 at 0.63.
    for (int i = 0; i < number; ++i)
        layers.push_back({rgb(250, 240, 210), disc(-0.49f + 0.14f * float(i), -0.55f, 0.05f)});
    return {BADGES[number - 1], 64, std::move(layers)};
}

// A button plate: its rim, its face and a lighter band along the top, inside the 12-unit margins.
Picture plate(std::string_view path, Color rim, Color face) {
    // Moves each channel 15 percent of the way to white, so 0.4 becomes 0.49 and no channel can
    // pass 1.
    const Color band(face.r + (1 - face.r) * 0.15f, face.g + (1 - face.g) * 0.15f,
                     face.b + (1 - face.b) * 0.15f);
    // At 48 pixels a unit is 24 pixels, so the rim is 3.84 pixels wide and the band ends 9.6
    // pixels from the top. Deeper or wider details would cross the 12-unit margins.
    return {path,
            48,
            {{rim, box(-1, -1, 1, 1)},
             {face, box(-0.84f, -0.84f, 0.84f, 0.84f)},
             {band, box(-0.84f, -0.84f, 0.84f, -0.6f)}}};
}

// The hero page's entries and the drill yard: a ledger book, the four lore chains (a blade, a
// shield, a flame and a star on discs of their own colours), Wyrmheart Ash, the Vigil Font, and the
// yard's scene and backdrop.
std::vector<Picture> hero_page_pictures() {
    // Colours shared by several of the pictures below; those used in one place are written there.
    const Color bone = rgb(236, 226, 200), leather = rgb(120, 72, 40), gold = rgb(236, 184, 94);
    const Color ground = rgb(92, 70, 44), sky = rgb(52, 58, 78), wood = rgb(150, 100, 54);
    // The page is laid over the cover, and the spine comes after the page so that it covers the
    // page's left edge. The three lines of writing go on last.
    const std::vector<Layer> book = {{leather, box(-0.75f, -0.85f, 0.75f, 0.85f)},
                                     {bone, box(-0.6f, -0.72f, 0.68f, 0.72f)},
                                     {leather, box(-0.75f, -0.85f, -0.5f, 0.85f)},
                                     {rgb(90, 70, 50), box(-0.35f, -0.45f, 0.5f, -0.35f)},
                                     {rgb(90, 70, 50), box(-0.35f, -0.1f, 0.5f, 0.0f)},
                                     {rgb(90, 70, 50), box(-0.35f, 0.25f, 0.5f, 0.35f)}};
    // Puts a dark disc and a coloured one under the given glyph, which leaves a dark ring 0.12
    // wide. The glyph is taken by value so that its layers can be moved out.
    auto chain = [&](std::string_view path, Color back, std::vector<Layer> glyph) {
        std::vector<Layer> layers = {{rgb(40, 30, 24), disc(0, 0, 0.98f)}, {back, disc(0, 0, 0.86f)}};
        for (Layer &l : glyph)
            layers.push_back(std::move(l));
        return Picture{path, 64, std::move(layers)};
    };
    // A yard: sky over trodden ground, a fence and a straw dummy on its post.
    const std::vector<Layer> yard = {{sky, box(-1, -1, 1, 1)},
                                     {ground, box(-1, 0.2f, 1, 1)},
                                     {wood, box(-1, 0.0f, 1, 0.08f)},
                                     {wood, box(-0.9f, -0.15f, -0.82f, 0.25f)},
                                     {wood, box(0.82f, -0.15f, 0.9f, 0.25f)},
                                     {wood, box(-0.04f, -0.2f, 0.04f, 0.75f)},
                                     {rgb(214, 184, 110), disc(0, -0.35f, 0.18f)},
                                     {rgb(214, 184, 110), box(-0.3f, -0.15f, 0.3f, 0.0f)}};
    // Each arch is a box topped by a disc as wide as itself, first the lighter stone and then a
    // smaller dark one inside. The candles at 0.5 to either side fall on the lighter band between
    // 0.42 and 0.6.
    const std::vector<Layer> chapel = {{rgb(28, 24, 26), box(-1, -1, 1, 1)},
                                       {rgb(62, 54, 52), box(-0.6f, -0.25f, 0.6f, 1)},
                                       {rgb(62, 54, 52), disc(0, -0.25f, 0.6f)},
                                       {rgb(40, 34, 34), box(-0.42f, -0.25f, 0.42f, 1)},
                                       {rgb(40, 34, 34), disc(0, -0.25f, 0.42f)},
                                       {rgb(96, 84, 72), box(-0.3f, 0.45f, 0.3f, 0.62f)},
                                       {rgb(72, 62, 54), box(-0.22f, 0.62f, 0.22f, 1)},
                                       {rgb(236, 184, 94), disc(-0.5f, 0.5f, 0.05f)},
                                       {rgb(236, 184, 94), disc(0.5f, 0.5f, 0.05f)}};
    // The yard and the chapel are each listed twice, under a scene path and a backdrop path, so a
    // change to either drawing alters both files.
    return {
        {"assets/presentation/icons/drill_ledger.png", 64, book},
        chain("assets/presentation/icons/morvane_lore/lore_might.png", rgb(170, 60, 44),
              {{bone, bar(-0.45f, 0.45f, 0.5f, -0.5f, 0.12f)},
               {gold, bar(-0.55f, 0.15f, -0.15f, 0.55f, 0.1f)}}),
        chain("assets/presentation/icons/morvane_lore/lore_ironflesh.png", rgb(70, 110, 170),
              {{bone, shield(0.3f)}}),
        chain("assets/presentation/icons/morvane_lore/lore_ember_heart.png", rgb(200, 110, 40),
              {{gold, disc(0, 0.2f, 0.35f)}, {gold, triangle(-0.33f, 0.1f, 0.33f, 0.1f, 0, -0.6f)}}),
        chain("assets/presentation/icons/morvane_lore/lore_beyond.png", rgb(110, 70, 160),
              {{bone, triangle(0, -0.6f, 0.18f, 0, -0.18f, 0)},
               {bone, triangle(0, 0.6f, 0.18f, 0, -0.18f, 0)},
               {bone, triangle(-0.6f, 0, 0, 0.18f, 0, -0.18f)},
               {bone, triangle(0.6f, 0, 0, 0.18f, 0, -0.18f)}}),
        {"assets/presentation/icons/wyrmheart_ash.png",
         64,
         {{rgb(60, 50, 48), disc(0, 0.25f, 0.6f)}, {rgb(200, 80, 50), disc(0, 0.1f, 0.3f)}}},
        {"assets/presentation/icons/vigil_font.png",
         64,
         {{rgb(120, 120, 130), box(-0.6f, 0.1f, 0.6f, 0.8f)},
          {rgb(120, 200, 230), box(-0.45f, 0.1f, 0.45f, 0.3f)},
          {gold, disc(0, -0.35f, 0.22f)}}},
        {"assets/presentation/menu_art_flow/drill_yard_scene.png", 96, yard},
        // A sealed gate: a cave mouth in grey rock, barred across, its seal glowing.
        {"assets/presentation/menu_art_flow/sealed_mine_gate.png",
         96,
         {{rgb(36, 30, 28), box(-1, -1, 1, 1)},
          {rgb(96, 90, 84), box(-0.75f, -0.3f, 0.75f, 1)},
          {rgb(96, 90, 84), disc(0, -0.3f, 0.75f)},
          {rgb(54, 44, 38), box(-0.5f, -0.3f, 0.5f, 1)},
          {rgb(54, 44, 38), disc(0, -0.3f, 0.5f)},
          {rgb(120, 100, 70), box(-0.5f, 0.1f, 0.5f, 0.2f)},
          {rgb(120, 100, 70), box(-0.5f, 0.5f, 0.5f, 0.6f)},
          {rgb(120, 200, 230), disc(0, 0.35f, 0.16f)}}},
        {"assets/presentation/system_backdrops/drill_ledger.png", 96, yard},
        // An oath chapel: a vaulted nave in dark stone, an altar under the arch, two candles.
        {"assets/presentation/menu_art_flow/oath_chapel_scene.png", 96, chapel},
        {"assets/presentation/system_backdrops/oath_inscriptions.png", 96, chapel},
    };
}

// Builds the whole catalogue anew on each call. Layers within an entry go from back to front, and
// a new entry is picked up by paths, draw and write without further changes.
std::vector<Picture> pictures() {
    const Color steel = rgb(214, 220, 228), hilt = rgb(150, 96, 44), bone = rgb(236, 226, 200);
    const Color dark = rgb(30, 24, 20);
    // The blade, then the guard across it at a right angle, then the grip. Kept apart because two
    // icons use it; the second lays it over a red disc by listing the three layers by index.
    std::vector<Layer> sword = {{steel, bar(-0.6f, 0.6f, 0.7f, -0.7f, 0.13f)},
                                {hilt, bar(-0.75f, 0.25f, -0.25f, 0.75f, 0.1f)},
                                {hilt, bar(-0.85f, 0.85f, -0.55f, 0.55f, 0.12f)}};
    std::vector<Picture> all = {
        {"assets/presentation/growth_stats_v01/stat_attack_v01.png", 32, sword},
        {"assets/presentation/growth_stats_v01/stat_attack_v02.png",
         64,
         {{rgb(120, 40, 30), disc(0, 0, 0.95f)}, sword[0], sword[1], sword[2]}},
        {"assets/presentation/growth_stats_v01/stat_attack_speed_v01.png",
         32,
         {{rgb(255, 214, 90), triangle(0.2f, -0.95f, -0.55f, 0.15f, 0.1f, 0.1f)},
          {rgb(255, 214, 90), triangle(-0.1f, -0.1f, 0.55f, -0.15f, -0.2f, 0.95f)}}},
        {"assets/presentation/ui/ui_v2/nav_skill.png",
         64,
         {{rgb(70, 120, 200), disc(0, 0, 0.95f)},
          {bone, triangle(0, -0.8f, 0.22f, 0, -0.22f, 0)},
          {bone, triangle(0, 0.8f, 0.22f, 0, -0.22f, 0)},
          {bone, triangle(-0.8f, 0, 0, 0.22f, 0, -0.22f)},
          {bone, triangle(0.8f, 0, 0, 0.22f, 0, -0.22f)}}},
        // Mid grey, so the plate's tints colour it; the rim sits inside the 12-unit margins.
        {"assets/presentation/ui/ui_v2/button_iron.png",
         48,
         {{rgb(60, 56, 52), box(-1, -1, 1, 1)},
          {rgb(128, 124, 118), box(-0.84f, -0.84f, 0.84f, 0.84f)},
          {rgb(150, 146, 140), box(-0.84f, -0.84f, 0.84f, -0.6f)}}},
        // The other plates beside it, in their own colours and the same cut.
        plate("assets/presentation/ui/ui_v2/button_warm.png", rgb(138, 106, 64), rgb(92, 66, 42)),
        plate("assets/presentation/ui/ui_v2/button_ember.png", rgb(216, 106, 60), rgb(150, 52, 32)),
        plate("assets/presentation/ui/ui_v2/button_bronze.png", rgb(201, 138, 75), rgb(110, 84, 54)),
        {"assets/presentation/ui/ad_gold/ad_play_badge.png",
         32,
         {{rgb(60, 170, 90), disc(0, 0, 0.92f)}, {WHITE, triangle(-0.3f, -0.45f, -0.3f, 0.45f, 0.5f, 0)}}},
        // The advert gold pill's glint: a soft star drawn additively over its coin.
        {"assets/presentation/ui/ad_gold/ad_gold_glint.png",
         32,
         {{rgb(120, 96, 40), disc(0, 0, 0.55f)},
          {rgb(255, 236, 170), bar(-0.9f, 0, 0.9f, 0, 0.12f)},
          {rgb(255, 236, 170), bar(0, -0.9f, 0, 0.9f, 0.12f)},
          {WHITE, disc(0, 0, 0.25f)}}},
        {"assets/presentation/icons/battle_analysis.png", 64, chart()},
        {"assets/presentation/ui/icons_px/encounter_clock.png",
         32,
         {{bone, disc(0, 0, 0.9f)},
          {dark, ring(0.7f, 0.9f)},
          {dark, bar(0, 0, 0, -0.55f, 0.08f)},
          {dark, bar(0, 0, 0.4f, 0.1f, 0.08f)}}},
        {"assets/presentation/ui/icons_px/encounter_skull.png",
         32,
         {{bone, disc(0, -0.15f, 0.7f)},
          {bone, box(-0.4f, 0.2f, 0.4f, 0.8f)},
          {dark, disc(-0.28f, -0.15f, 0.18f)},
          {dark, disc(0.28f, -0.15f, 0.18f)},
          {dark, box(-0.05f, 0.5f, 0.05f, 0.8f)}}},
        {"assets/presentation/ui/icons_px/glyph_battle.png",
         32,
         {{steel, bar(-0.75f, 0.75f, 0.75f, -0.75f, 0.12f)},
          {steel, bar(0.75f, 0.75f, -0.75f, -0.75f, 0.12f)},
          {hilt, bar(-0.85f, 0.45f, -0.45f, 0.85f, 0.1f)},
          {hilt, bar(0.85f, 0.45f, 0.45f, 0.85f, 0.1f)}}},
        {"assets/presentation/icons/beast_ui/paw.png",
         32,
         {{bone, disc(0, 0.3f, 0.42f)},
          {bone, disc(-0.55f, -0.2f, 0.2f)},
          {bone, disc(-0.2f, -0.55f, 0.2f)},
          {bone, disc(0.2f, -0.55f, 0.2f)},
          {bone, disc(0.55f, -0.2f, 0.2f)}}},
    };
    // Counts from 1, as badge() expects, and follows the length of BADGES, so a path added there
    // gets its picture too.
    for (int number = 1; number <= int(std::size(BADGES)); ++number)
        all.push_back(badge(number));
    // The returned vector lives until the loop ends, so its pictures can be moved out instead of
    // copying their layers.
    for (Picture &p : hero_page_pictures())
        all.push_back(std::move(p));
    return all;
}

// Works through each pixel's layers from back to front, beginning with nothing. The result is as
// large as the entry's size on both sides.
Image render(const Picture &p) {
    Image image(p.size, p.size);
    for (int py = 0; py < p.size; ++py)
        for (int px = 0; px < p.size; ++px) {
            Color out(0, 0, 0, 0);
            for (const Layer &layer : p.layers) {
                int hits = 0;
                for (int s = 0; s < 4; ++s) {
                    // The four samples form a two by two grid: s % 2 picks the column and s / 2
                    // the row. At 64 pixels, column 0 is sampled at -0.992 and -0.977.
                    const float x = (float(px) + 0.25f + 0.5f * float(s % 2)) / float(p.size) * 2 - 1;
                    const float y = (float(py) + 0.25f + 0.5f * float(s / 2)) / float(p.size) * 2 - 1;
                    hits += layer.inside(x, y) ? 1 : 0;
                }
                // A layer that misses the pixel would change nothing, so the blend is skipped.
                if (hits == 0)
                    continue;
                const float a = float(hits) / 4.0f;
                // Mixes by the share of samples hit. Three hits move the colour three quarters of
                // the way to the layer's; over an opaque pixel the alpha stays 1, and over a clear
                // one it becomes 0.75.
                out = Color(out.r + (layer.color.r - out.r) * a, out.g + (layer.color.g - out.g) * a,
                            out.b + (layer.color.b - out.b) * a, out.a + (1 - out.a) * a);
            }
            image.set_pixel(px, py, out);
        }
    return image;
}

} // namespace

// In catalogue order, relative to the root. The views stay good after the temporary catalogue is
// destroyed, because they point at literals.
std::vector<std::string_view> paths() {
    std::vector<std::string_view> out;
    for (const Picture &p : pictures())
        out.push_back(p.path);
    return out;
}

// The path has to match an entry exactly, without a root in front. Only the matching picture is
// rendered; an unknown path gives a default-made Image, so callers should be ready for that.
Image draw(std::string_view path) {
    for (const Picture &p : pictures())
        if (p.path == path)
            return render(p);
    return Image();
}

// Draws each picture on every run, whether or not its file is there. It ends at the first failure
// with 1, leaving the files saved so far in place.
int write(const std::string &root) {
    for (const Picture &p : pictures()) {
        const std::filesystem::path file = std::filesystem::path(root) / p.path;
        // Passed so that a failure does not throw. The code is not looked at; a missing folder
        // makes the save below fail, and that is what gets reported.
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (!render(p).save_png(file.string())) {
            std::fprintf(stderr, "artgen: cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    // Reached only when each picture has been saved. The folder exists by then, as two of the
    // advert pictures go into it.
    RealFileSystem stamp_dir((std::filesystem::path(root) / STAMP_DIR).string());
    // The catalogue is built a second time just for its size, so the count follows the list by
    // itself. A stamp that cannot be written also makes the run return 1.
    if (FileResult stamped = stamp_dir.write_text(STAMP, std::to_string(pictures().size()) + "\n");
        !stamped) {
        std::fprintf(stderr, "artgen: %s\n", stamped.error.c_str());
        return 1;
    }
    return 0;
}

} // namespace artgen_result_art
