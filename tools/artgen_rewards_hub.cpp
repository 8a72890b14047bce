#include "artgen_rewards_hub.h"

#include "artgen_files.h"
#include "engine/image.h"

#include <cmath>
#include <filesystem>

namespace artgen_rewards_hub {

namespace {

Color hub_rgb(int r, int g, int b) {
    return Color(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f);
}

// A gold bell with a dark rim, its clapper and a red ribbon over the crown.
bool bell(float x, float y, Color &c) {
    const Color gold = hub_rgb(236, 184, 94), shade = hub_rgb(176, 120, 52), rim = hub_rgb(70, 44, 22);
    const Color ribbon = hub_rgb(200, 56, 44);
    // The body widens from the crown (y -0.6) to the lip (y 0.45).
    const float t = (y + 0.6f) / 1.05f;
    const float half = 0.22f + 0.5f * t * t;
    if (std::hypot(x, y - 0.62f) < 0.14f) {
        c = rim;
        return true;
    }
    if (y > -0.85f && y < -0.6f && std::fabs(x) < 0.1f) {
        c = ribbon;
        return true;
    }
    // The lip: a dark band a little wider than the mouth.
    if (std::fabs(y - 0.5f) < 0.07f && std::fabs(x) < 0.8f) {
        c = rim;
        return true;
    }
    if (t < 0 || t > 1 || std::fabs(x) > half)
        return false;
    c = std::fabs(x) > half - 0.08f ? rim : (x < -half * 0.3f ? gold : shade);
    if (std::fabs(x + half * 0.45f) < 0.06f && t > 0.2f && t < 0.85f)
        c = hub_rgb(252, 232, 170);
    return true;
}

// An hourglass: two amber cones of sand between dark wooden plates.
bool hourglass(float x, float y, Color &c) {
    const Color wood = hub_rgb(110, 70, 40), glass = hub_rgb(190, 220, 230), sand = hub_rgb(232, 176, 80);
    if (std::fabs(y) > 0.72f && std::fabs(y) < 0.88f && std::fabs(x) < 0.7f) {
        c = wood;
        return true;
    }
    const float half = 0.06f + 0.52f * std::fabs(y) / 0.72f;
    if (std::fabs(y) > 0.72f || std::fabs(x) > half)
        return false;
    c = glass;
    // Sand fills the lower cone and the bottom of the upper one.
    if ((y > 0.25f) || (y < 0 && y > -0.3f && std::fabs(x) < half * 0.8f) ||
        (std::fabs(x) < 0.03f && y > -0.05f))
        c = sand;
    if (std::fabs(x) > half - 0.06f)
        c = wood;
    return true;
}

} // namespace

int write(const std::string &root) {
    struct Picture {
        const char *path;
        bool (*shape)(float, float, Color &);
    };
    for (const Picture &p : {Picture{BELL, bell}, Picture{HOURGLASS, hourglass}}) {
        if (std::filesystem::exists(std::filesystem::path(root) / p.path))
            continue;
        if (!artgen_files::save(root, p.path, artgen_files::covered(96, 96, p.shape)))
            return 1;
    }
    return 0;
}

} // namespace artgen_rewards_hub
