#include "artgen_crests.h"

#include "artgen_files.h"
#include "cloud/guild_rules.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace artgen_crests {

namespace {

// Inside the shield, in a square from -1 to 1: straight sides, a flat top, a rounded point below.
bool crest_shield(float x, float y) {
    if (y < -0.82f || std::fabs(x) > 0.78f)
        return false;
    if (y <= 0.15f)
        return true;
    const float half = 0.78f * std::sqrt(std::max(0.0f, 1.0f - (y - 0.15f) / 0.8f));
    return std::fabs(x) <= half;
}

// One of the seven marks.
bool crest_mark(int kind, float x, float y) {
    const float r = std::hypot(x, y);
    switch (kind) {
    case 0: // disc
        return r < 0.32f;
    case 1: // diamond
        return std::fabs(x) + std::fabs(y) < 0.42f;
    case 2: // cross
        return (std::fabs(x) < 0.1f && std::fabs(y) < 0.45f) || (std::fabs(y) < 0.1f && std::fabs(x) < 0.36f);
    case 3: { // five-pointed star
        const float a = std::atan2(y, x) + float(std::numbers::pi) / 2;
        const float arm = 0.5f + 0.5f * std::cos(5.0f * a);
        return r < 0.2f + 0.26f * arm;
    }
    case 4: // chevron
        return std::fabs(y - (0.25f - std::fabs(x) * 0.9f)) < 0.12f && std::fabs(x) < 0.45f;
    case 5: // three bars
        return std::fabs(x) < 0.4f &&
               (std::fabs(y + 0.28f) < 0.07f || std::fabs(y) < 0.07f || std::fabs(y - 0.28f) < 0.07f);
    default: // ring
        return r > 0.22f && r < 0.38f;
    }
}

} // namespace

Image crest(size_t index) {
    const size_t count = guild_rules::EMBLEMS.size();
    // Hues spread round the wheel, so neighbours in the list differ most.
    const float hue = float((index * 8) % count) / float(count);
    const auto channel = [&](float shift) {
        const float t = hue + shift;
        return 0.35f + 0.3f * std::cos(2.0f * float(std::numbers::pi) * t);
    };
    const Color field(channel(0.0f), channel(1.0f / 3.0f), channel(2.0f / 3.0f), 1.0f);
    const Color rim = RIMS[index % 3];
    const int kind = int((index / 3) % 7);
    Image image(SIZE, SIZE);
    for (int py = 0; py < SIZE; ++py)
        for (int px = 0; px < SIZE; ++px) {
            const float x = (float(px) + 0.5f) / SIZE * 2.0f - 1.0f;
            const float y = (float(py) + 0.5f) / SIZE * 2.0f - 1.0f;
            if (!crest_shield(x, y))
                continue;
            // The rim is what lies inside the shield but outside a smaller copy of it.
            const bool inner = crest_shield(x / 0.84f, (y + 0.04f) / 0.84f);
            Color c = !inner ? rim : crest_mark(kind, x, y + 0.02f) ? rim : field;
            if (inner && c == field) {
                const float shade = 1.0f - 0.25f * (y + 1.0f) / 2.0f;
                c = Color(field.r * shade, field.g * shade, field.b * shade, 1.0f);
            }
            image.set_pixel(px, py, c);
        }
    return image;
}

int write(const std::string &root) {
    const std::string dir(guild_rules::EMBLEM_DIR);
    for (size_t i = 0; i < guild_rules::EMBLEMS.size(); ++i)
        if (!artgen_files::save(root, dir + "/" + std::string(guild_rules::EMBLEMS[i]) + ".png", crest(i)))
            return 1;
    return artgen_files::stamp(root, dir, STAMP, guild_rules::EMBLEMS.size()) ? 0 : 1;
}

} // namespace artgen_crests
