// Each picture is a list of layers, each a shape given as "is this point inside" in a colour, sampled
// four times a pixel for soft edges; later layers cover earlier ones.

#include "artgen_quest_icons.h"

#include "engine/image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace artgen_quest_icons {

namespace {

// Points in units of the picture, centred: x and y from -1 to 1, y down.
using QuestShape = std::function<bool(float x, float y)>;
// Draws a fixed set of small icons and saves them as PNG files below a root folder. quest_pictures
// pairs each relative path and size with an ordered list of layers, whose shapes are closures made
// by the small quest_ helpers. quest_render tests those shapes at points across the picture and
// blends the colours into an Image. write walks the list, renders only the files that do not exist
// yet and stops at the first one it cannot save. Nothing is remembered between runs except the
// files themselves.
struct QuestLayer {
    Color color;
    QuestShape inside;
};
// The path is relative to the packaged root and is a view, so it has to point at text that
// outlives the picture; quest_pictures uses string literals. The order of the layers is the order
// of painting.
struct QuestPicture {
    std::string_view path;
    int size;
    std::vector<QuestLayer> layers;
};

Color quest_rgb(int r, int g, int b) {
    return Color(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f);
}
// Like the other helpers, it captures its numbers by value, so the returned closure stays valid
// after the call. A point exactly on the circle counts as outside.
QuestShape quest_disc(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) < r; };
}
// The arguments are left, top, right and bottom. As y grows downwards, t must be the smaller of t
// and b, or no point is inside.
QuestShape quest_box(float l, float t, float r, float b) {
    return [=](float x, float y) { return x > l && x < r && y > t && y < b; };
}
// A thick line with round ends: a point is inside when it lies nearer than w to the segment, so
// the bar is 2w across. The two ends must differ, because the squared length is the divisor.
QuestShape quest_bar(float x0, float y0, float x1, float y1, float w) {
    return [=](float x, float y) {
        const float dx = x1 - x0, dy = y1 - y0;
        // t is the nearest place on the segment, as a share of its length. Clamping it to 0 to 1
        // measures points beyond an end from that end, which rounds it off.
        const float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) < w;
    };
}
// rx and ry are the half width and half height, and neither may be zero. With 0.3 and 0.4, the
// point 0.15 right and 0.1 down of the centre gives 0.5 + 0.25 = 0.75 and is inside.
QuestShape quest_diamond(float cx, float cy, float rx, float ry) {
    return [=](float x, float y) { return std::fabs(x - cx) / rx + std::fabs(y - cy) / ry < 1.0f; };
}

std::vector<QuestPicture> quest_pictures() {
    const Color parchment = quest_rgb(232, 212, 164), roll = quest_rgb(196, 160, 104);
    const Color ink = quest_rgb(92, 62, 38), bone = quest_rgb(241, 230, 203);
    const Color steel = quest_rgb(200, 206, 214), hilt = quest_rgb(150, 96, 48);
    const Color ember = quest_rgb(224, 110, 58), jade = quest_rgb(96, 200, 150),
                sky = quest_rgb(90, 170, 230);
    // Within an entry, a layer moved earlier can vanish under its neighbours. The map's ink line,
    // for example, comes last and so shows on top of the ember disc at whose centre it ends.
    return {
        {"assets/presentation/icons/quest_scroll.png",
         64,
         {{parchment, quest_box(-0.6f, -0.7f, 0.6f, 0.7f)},
          {roll, quest_box(-0.8f, -0.85f, 0.8f, -0.6f)},
          {roll, quest_box(-0.8f, 0.6f, 0.8f, 0.85f)},
          {ink, quest_box(-0.4f, -0.35f, 0.4f, -0.25f)},
          {ink, quest_box(-0.4f, -0.05f, 0.4f, 0.05f)},
          {ink, quest_box(-0.4f, 0.25f, 0.15f, 0.35f)},
          {ember, quest_disc(0.4f, 0.35f, 0.16f)}}},
        {"assets/presentation/icons/guide_book.png",
         64,
         {{quest_rgb(120, 60, 40), quest_box(-0.75f, -0.8f, 0.75f, 0.8f)},
          {parchment, quest_box(0.55f, -0.7f, 0.7f, 0.7f)},
          {roll, quest_box(-0.75f, -0.8f, -0.55f, 0.8f)},
          {bone, quest_diamond(0.05f, 0, 0.3f, 0.4f)}}},
        {"assets/presentation/ui/icons_px/glyph_seal.png",
         32,
         {{ember, quest_disc(0, 0, 0.85f)},
          {quest_rgb(150, 52, 32), quest_disc(0, 0, 0.55f)},
          {bone, quest_diamond(0, 0, 0.3f, 0.4f)}}},
        {"assets/presentation/ui/icons_px/glyph_forge.png",
         32,
         {{steel, quest_box(-0.8f, -0.1f, 0.6f, 0.25f)},
          {steel, quest_box(-0.35f, 0.25f, 0.2f, 0.75f)},
          {hilt, quest_bar(0.1f, -0.3f, 0.7f, -0.85f, 0.12f)},
          {steel, quest_box(-0.1f, -0.5f, 0.35f, -0.2f)}}},
        {"assets/presentation/ui/icons_px/glyph_skills.png",
         32,
         {{sky, quest_diamond(0, 0, 0.85f, 0.85f)}, {bone, quest_diamond(0, 0, 0.35f, 0.35f)}}},
        {"assets/presentation/ui/icons_px/glyph_map.png",
         32,
         {{parchment, quest_box(-0.85f, -0.7f, 0.85f, 0.7f)},
          {roll, quest_box(-0.3f, -0.7f, 0.3f, 0.7f)},
          {ember, quest_disc(0.45f, -0.2f, 0.18f)},
          {ink, quest_bar(-0.6f, 0.4f, 0.45f, -0.2f, 0.06f)}}},
        {"assets/presentation/ui/icons_px/glyph_character.png",
         32,
         {{bone, quest_disc(0, -0.4f, 0.35f)}, {bone, quest_box(-0.6f, 0.1f, 0.6f, 0.9f)}}},
        {"assets/presentation/sealed_shrine/entry.png",
         64,
         {{quest_rgb(90, 84, 96), quest_box(-0.7f, -0.3f, 0.7f, 0.9f)},
          {quest_rgb(120, 112, 128), quest_diamond(0, -0.45f, 0.85f, 0.45f)},
          {quest_rgb(30, 24, 36), quest_box(-0.25f, 0.2f, 0.25f, 0.9f)},
          {jade, quest_disc(0, -0.1f, 0.14f)}}},
        {"assets/presentation/icons/errands/skill_ticket.png",
         64,
         {{sky, quest_box(-0.85f, -0.5f, 0.85f, 0.5f)},
          {quest_rgb(40, 80, 140), quest_disc(-0.85f, 0, 0.2f)},
          {quest_rgb(40, 80, 140), quest_disc(0.85f, 0, 0.2f)},
          {bone, quest_diamond(0, 0, 0.3f, 0.3f)}}},
        {"assets/presentation/icons/errands/class_ticket.png",
         64,
         {{ember, quest_box(-0.85f, -0.5f, 0.85f, 0.5f)},
          {quest_rgb(130, 50, 30), quest_disc(-0.85f, 0, 0.2f)},
          {quest_rgb(130, 50, 30), quest_disc(0.85f, 0, 0.2f)},
          {bone, quest_disc(0, 0, 0.28f)}}},
        {"assets/presentation/icons/errands/raven.png",
         64,
         {{quest_rgb(34, 30, 44), quest_disc(0.05f, 0.15f, 0.5f)},
          {quest_rgb(34, 30, 44), quest_disc(-0.3f, -0.4f, 0.3f)},
          {quest_rgb(34, 30, 44), quest_bar(0.3f, 0.4f, 0.85f, 0.75f, 0.14f)},
          {quest_rgb(60, 54, 78), quest_bar(-0.1f, 0.0f, 0.55f, 0.35f, 0.16f)},
          {roll, quest_diamond(-0.72f, -0.38f, 0.2f, 0.07f)},
          {ember, quest_disc(-0.35f, -0.48f, 0.07f)},
          {parchment, quest_box(-0.25f, 0.55f, 0.2f, 0.8f)}}},
        {"assets/presentation/paperdoll/swords/r4c3/icon.png",
         64,
         {{steel, quest_bar(-0.55f, 0.55f, 0.75f, -0.75f, 0.12f)},
          {hilt, quest_bar(-0.75f, 0.25f, -0.25f, 0.75f, 0.1f)},
          {hilt, quest_bar(-0.85f, 0.85f, -0.55f, 0.55f, 0.12f)}}},
        {"assets/presentation/icons/hollow_jade.png",
         64,
         {{jade, quest_disc(0, 0, 0.85f)}, {quest_rgb(40, 110, 80), quest_disc(0, 0, 0.35f)}}},
    };
}

// Blends the layers from first to last for each pixel, starting from full transparency, so places
// that no shape covers stay clear.
Image quest_render(const QuestPicture &p) {
    Image image(p.size, p.size);
    for (int py = 0; py < p.size; ++py)
        for (int px = 0; px < p.size; ++px) {
            Color out(0, 0, 0, 0);
            for (const QuestLayer &layer : p.layers) {
                int hits = 0;
                for (int s = 0; s < 4; ++s) {
                    // s picks one of four points, a quarter and three quarters along the pixel
                    // each way, then scales it to -1 to 1. In a 32 pixel picture, pixel 0 is
                    // sampled at -0.984 and -0.953.
                    const float x = (float(px) + 0.25f + 0.5f * float(s % 2)) / float(p.size) * 2 - 1;
                    const float y = (float(py) + 0.25f + 0.5f * float(s / 2)) / float(p.size) * 2 - 1;
                    hits += layer.inside(x, y) ? 1 : 0;
                }
                if (hits == 0)
                    continue;
                const float a = float(hits) / 4.0f;
                // The colour moves towards the layer's by the covered share, and the alpha fills
                // that share of what was still clear. Two hits of four over an alpha of 0.5 give
                // 0.75; four hits replace the colour outright.
                out = Color(out.r + (layer.color.r - out.r) * a, out.g + (layer.color.g - out.g) * a,
                            out.b + (layer.color.b - out.b) * a, out.a + (1 - out.a) * a);
            }
            image.set_pixel(px, py, out);
        }
    return image;
}

} // namespace

// Because existing files are skipped, a changed drawing shows up only after its old file is
// removed. Pictures saved before a failure stay on disk.
int write(const std::string &root) {
    for (const QuestPicture &p : quest_pictures()) {
        const std::filesystem::path file = std::filesystem::path(root) / p.path;
        // A picture drawn before, by this run or another step of it, is kept.
        if (std::filesystem::exists(file))
            continue;
        // The error code keeps create_directories from throwing. It is not read, as a folder that
        // could not be made shows up as a failed save just below.
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (!quest_render(p).save_png(file.string())) {
            std::fprintf(stderr, "artgen: cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace artgen_quest_icons
