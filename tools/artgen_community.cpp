// Each picture is a list of filled discs and boxes in picture units (x and y from -1 to 1, y down),
// sampled four times a pixel for soft edges; later shapes cover earlier ones.

#include "artgen_community.h"

#include "artgen_files.h"
#include "engine/image.h"

#include <cmath>
#include <filesystem>
#include <vector>

namespace artgen_community {

namespace {

struct FriendShape {
    Color color;
    bool disc;
    // A disc: centre and radius in `a`, `b`, `r`; a box: left, top, right, bottom.
    float a, b, c, d;
    bool inside(float x, float y) const {
        if (disc)
            return std::hypot(x - a, y - b) < c;
        return x > a && x < c && y > b && y < d;
    }
};

Color friend_rgb(int r, int g, int b) {
    return Color(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f);
}

Image friend_render(int size, const std::vector<FriendShape> &shapes) {
    Image image(size, size);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            Color out(0, 0, 0, 0);
            for (const FriendShape &shape : shapes) {
                int hits = 0;
                for (int s = 0; s < 4; ++s) {
                    const float x = (float(px) + 0.25f + 0.5f * float(s % 2)) / float(size) * 2 - 1;
                    const float y = (float(py) + 0.25f + 0.5f * float(s / 2)) / float(size) * 2 - 1;
                    hits += shape.inside(x, y) ? 1 : 0;
                }
                if (hits == 0)
                    continue;
                const float k = float(hits) / 4.0f;
                out = Color(out.r + (shape.color.r - out.r) * k, out.g + (shape.color.g - out.g) * k,
                            out.b + (shape.color.b - out.b) * k, out.a + (1 - out.a) * k);
            }
            image.set_pixel(px, py, out);
        }
    return image;
}

} // namespace

int write(const std::string &root) {
    const Color ink = friend_rgb(40, 28, 20), skin = friend_rgb(232, 196, 150);
    const Color blue = friend_rgb(70, 110, 180), green = friend_rgb(80, 150, 96),
                bubble = friend_rgb(236, 226, 200);
    const std::vector<FriendShape> ally = {
        // The friend behind, then the player in front.
        {ink, true, 0.3f, -0.3f, 0.3f, 0},      {skin, true, 0.3f, -0.3f, 0.24f, 0},
        {ink, true, 0.3f, 0.55f, 0.5f, 0},      {green, true, 0.3f, 0.55f, 0.44f, 0},
        {ink, true, -0.25f, -0.2f, 0.33f, 0},   {skin, true, -0.25f, -0.2f, 0.27f, 0},
        {ink, true, -0.25f, 0.72f, 0.55f, 0},   {blue, true, -0.25f, 0.72f, 0.49f, 0},
        {ink, false, -1.0f, 0.92f, 1.0f, 1.0f},
    };
    const std::vector<FriendShape> chat = {
        {ink, true, -0.35f, -0.1f, 0.55f, 0},          {ink, true, 0.35f, -0.1f, 0.55f, 0},
        {ink, false, -0.35f, -0.65f, 0.35f, 0.45f},    {ink, false, -0.55f, 0.3f, -0.2f, 0.8f},
        {bubble, true, -0.35f, -0.1f, 0.48f, 0},       {bubble, true, 0.35f, -0.1f, 0.48f, 0},
        {bubble, false, -0.35f, -0.58f, 0.35f, 0.38f}, {bubble, false, -0.48f, 0.3f, -0.27f, 0.7f},
        {ink, true, -0.35f, -0.1f, 0.09f, 0},          {ink, true, 0.0f, -0.1f, 0.09f, 0},
        {ink, true, 0.35f, -0.1f, 0.09f, 0},
    };
    for (const auto &[path, shapes] : {std::pair{ALLY, &ally}, std::pair{CHAT, &chat}}) {
        // A picture drawn before, by this run or another step of it, is kept.
        if (std::filesystem::exists(std::filesystem::path(root) / path))
            continue;
        if (!artgen_files::save(root, path, friend_render(96, *shapes)))
            return 1;
    }
    return 0;
}

} // namespace artgen_community
