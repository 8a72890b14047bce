// Icons are light strokes on nothing, in picture units (x and y from -1 to 1, y down); a sticker is a
// round face in its pack's colour whose eyes and mouth differ by sticker.

#include "artgen_chat.h"

#include "artgen_files.h"
#include "base/format.h"
#include "cloud/social_rules.h"
#include "engine/image.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace artgen_chat {

namespace {

using Inside = std::function<bool(float, float)>;

// The edges themselves are outside. As y grows downward, t must be the smaller of t and b.
bool chat_box(float x, float y, float l, float t, float r, float b) {
    return x > l && x < r && y > t && y < b;
}
// r is the outer radius and w is taken inward: 0.8 with 0.18 covers 0.62 to 0.8.
bool chat_ring(float x, float y, float cx, float cy, float r, float w) {
    const float d = std::hypot(x - cx, y - cy);
    return d < r && d > r - w;
}

// Built on the first call and kept, so the reference stays valid. The first of each pair becomes
// the file name.
const std::vector<std::pair<const char *, Inside>> &chat_icons() {
    static const std::vector<std::pair<const char *, Inside>> icons = {
        {"chat_block",
         [](float x, float y) {
             // The slash follows x + y = 0, from lower left to upper right, and stops at 0.7,
             // within the ring's outer edge.
             return chat_ring(x, y, 0, 0, 0.8f, 0.18f) ||
                    (std::fabs(x + y) < 0.14f && std::hypot(x, y) < 0.7f);
         }},
        {"chat_minimize", [](float x, float y) { return chat_box(x, y, -0.7f, 0.45f, 0.7f, 0.65f); }},
        {"chat_expand",
         [](float x, float y) {
             // The stroke follows y = 0.25 - 0.9|x|: lowest in the middle, so the chevron points
             // down. The collapse icon turns the sign and points up.
             return std::fabs(x) < 0.7f && y > -0.55f && y < 0.35f &&
                    std::fabs(y + 0.1f + std::fabs(x) * 0.9f - 0.35f) < 0.14f;
         }},
        {"chat_collapse",
         [](float x, float y) {
             return std::fabs(x) < 0.7f && y > -0.35f && y < 0.55f &&
                    std::fabs(y + 0.1f - std::fabs(x) * 0.9f + 0.35f) < 0.14f;
         }},
        {"chat_skill_book",
         [](float x, float y) {
             return chat_box(x, y, -0.75f, -0.6f, -0.05f, 0.65f) ||
                    chat_box(x, y, 0.05f, -0.6f, 0.75f, 0.65f);
         }},
        {"chat_emoji",
         [](float x, float y) {
             // The last && binds tighter than the || before it, so y > 0.2 cuts only the mouth's
             // ring down to its lower arc.
             return chat_ring(x, y, 0, 0, 0.8f, 0.16f) || std::hypot(x + 0.3f, y + 0.25f) < 0.12f ||
                    std::hypot(x - 0.3f, y + 0.25f) < 0.12f ||
                    chat_ring(x, y, 0, 0.05f, 0.45f, 0.12f) && y > 0.2f;
         }},
        {"chat_import",
         [](float x, float y) {
             // The arrow head narrows from half-width 0.5 at y = 0.05 to 0.05 at y = 0.5.
             return chat_box(x, y, -0.12f, -0.75f, 0.12f, 0.2f) ||
                    (y > 0.05f && y < 0.5f && std::fabs(x) < 0.5f - (y - 0.05f)) ||
                    chat_box(x, y, -0.7f, 0.6f, 0.7f, 0.75f);
         }},
    };
    return icons;
}

Image chat_sticker(const std::string &pack, size_t index) {
    const Color ground = pack == "bearer" ? Color(0.93f, 0.72f, 0.37f) : Color(0.55f, 0.62f, 0.78f);
    const Color ink(0.16f, 0.11f, 0.08f);
    // Four tilts in turn, -0.15, -0.05, 0.05 and 0.15, with smiles on odd indexes and frowns on
    // even ones.
    const float tilt = 0.1f * float(index % 4) - 0.15f;
    const float smile = index % 2 ? 0.25f : -0.15f;
    return artgen_files::covered(STICKER_SIDE, STICKER_SIDE, [&](float x, float y, Color &c) {
        const float d = std::hypot(x, y);
        if (d >= 0.9f)
            return false;
        c = d > 0.82f ? ink : ground;
        const bool eye =
            std::hypot(x + 0.32f, y + 0.2f + tilt) < 0.11f || std::hypot(x - 0.32f, y + 0.2f - tilt) < 0.11f;
        // With smile 0.25 the mouth is at 0.6 in the middle and 0.5 at the ends, lower in the
        // middle and so a smile. With -0.15 it is at 0.2 and 0.26, a frown.
        const float mouth_y = 0.35f + smile * (1 - 2.5f * x * x);
        const bool mouth = std::fabs(x) < 0.4f && std::fabs(y - mouth_y) < 0.06f;
        if (eye || mouth)
            c = ink;
        return true;
    });
}

} // namespace

// A picture that fails does not stop the rest; the result only remembers that one did. To have a
// picture drawn anew, delete it first.
int write(const std::string &root) {
    int failed = 0;
    const Color stroke(0.95f, 0.90f, 0.80f);
    // A picture drawn before, by this run or another step of it, is kept.
    const auto fresh = [&](const std::string &path) {
        return !std::filesystem::exists(std::filesystem::path(root) / path);
    };
    for (const auto &[name, inside] : chat_icons()) {
        const std::string path = fill("assets/presentation/icons/social/%s.png", {name});
        if (!fresh(path))
            continue;
        const Image image = artgen_files::covered(ICON_SIDE, ICON_SIDE, [&](float x, float y, Color &c) {
            c = stroke;
            return inside(x, y);
        });
        failed |= artgen_files::save(root, path, image) ? 0 : 1;
    }
    for (const social_rules::StickerTab &tab : social_rules::STICKERS)
        for (size_t i = 0; i < tab.stickers.size(); ++i) {
            // The index starts again in each pack, so it picks the face while the pack's id picks
            // the colour.
            const std::string path = fill(social_rules::STICKER_DIR, {tab.stickers[i]});
            if (fresh(path))
                failed |= artgen_files::save(root, path, chat_sticker(std::string(tab.id), i)) ? 0 : 1;
        }
    return failed;
}

} // namespace artgen_chat
