// Each picture is a colour function over the picture in units (x, y from -1 to 1, y down), sampled
// four times a pixel. The broker stands inside the part of her picture the page shows.

#include "artgen_shop_page.h"

#include "artgen_files.h"
#include "engine/image.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace artgen_shop_page {

namespace {

using Paint = std::function<Color(float x, float y)>;
struct Picture {
    std::string path;
    int width;
    int height;
    Paint paint;
};

Color hex(uint32_t v, float a = 1) {
    return Color(float(v >> 16 & 0xff) / 255, float(v >> 8 & 0xff) / 255, float(v & 0xff) / 255, a);
}
Color none() {
    return Color(0, 0, 0, 0);
}

// A hooded figure in an ember robe with a lantern, leaving the picture's outer margins clear.
Color broker(float x, float y) {
    if (std::hypot(x - 0.42f, y - 0.12f) < 0.1f)
        return hex(0xffc860);
    if (std::abs(x - 0.42f) < 0.015f && y > -0.1f && y < 0.05f)
        return hex(0x3a2a1c);
    if (std::hypot(x * 1.3f, y + 0.55f) < 0.2f)
        return hex(0xe8c4a0);
    if (std::hypot(x * 1.1f, y + 0.6f) < 0.3f && y < -0.45f)
        return hex(0x6a1f1a);
    const float half = 0.18f + 0.4f * std::clamp((y + 0.35f) / 1.2f, 0.0f, 1.0f);
    if (y > -0.4f && y < 0.92f && std::abs(x) < half)
        return std::abs(x) < 0.05f ? hex(0xd8a040) : hex(0x9a2f22).darkened(0.25f * (y + 0.4f));
    return none();
}

// A small iron-bound coffer with a gold lock.
Color coffer(float x, float y) {
    if (std::abs(x) > 0.8f || y > 0.6f || y < -0.55f)
        return none();
    if (y < -0.15f && y < -0.55f + 0.25f * (1 - x * x))
        return none();
    if (std::hypot(x, y - 0.05f) < 0.14f)
        return hex(0xffd660);
    if (std::abs(y + 0.15f) < 0.06f || std::abs(std::abs(x) - 0.55f) < 0.07f)
        return hex(0x5a5048);
    return y < -0.15f ? hex(0x8a5a2c).lightened(0.15f) : hex(0x8a5a2c);
}

// A dim counter with shelves of jars behind it.
Color counter(float x, float y) {
    if (y > 0.35f)
        return hex(0x4a3020).darkened(0.3f * (y - 0.35f));
    for (float shelf : {-0.45f, 0.0f})
        if (std::abs(y - shelf) < 0.03f)
            return hex(0x6a4a30);
    for (float shelf : {-0.45f, 0.0f})
        if (y < shelf && y > shelf - 0.3f && std::fmod(std::abs(x) * 5 + 0.5f, 1.0f) < 0.4f)
            return hex(shelf < 0 ? 0x3f7fc8 : 0x2f8a5c).darkened(0.2f);
    return hex(0x1e1612);
}

// A sealed shrine: a stone arch with a glow at its heart.
Color shrine(float x, float y) {
    const float glow = std::max(0.0f, 1 - std::hypot(x * 1.6f, y + 0.1f) * 2);
    if (std::abs(x) > 0.45f && std::abs(x) < 0.6f && y > -0.6f)
        return hex(0x5a5a66);
    if (y < -0.6f && y > -0.75f && std::abs(x) < 0.6f)
        return hex(0x6a6a78);
    if (y > 0.7f)
        return hex(0x2a2630);
    return hex(0x141218).blended(hex(0x9a7cff), glow);
}

// A gold ring with a red stone.
Color talisman(float x, float y) {
    const float r = std::hypot(x, y + 0.1f);
    if (std::hypot(x, y + 0.62f) < 0.2f)
        return hex(0xe0352b);
    if (r > 0.42f && r < 0.62f)
        return hex(0xecb85e);
    return none();
}

std::vector<Picture> pictures() {
    return {
        {"assets/presentation/shop_npc/cindra_v2.png", 128, 172, broker},
        {"assets/presentation/shop_npc/coffer_v2.png", 96, 96, coffer},
        {"assets/presentation/offers/flow_b/shop_counter_scene.png", 480, 200, counter},
        {"assets/presentation/offers/flow_b/relic_shrine_scene.png", 480, 240, shrine},
        {"assets/equipment/collection_v01/accessory_legendary_g1.png", 64, 64, talisman},
    };
}

} // namespace

std::vector<std::string> paths() {
    return artgen_files::paths_of(pictures());
}

int write(const std::string &root) {
    return artgen_files::save_missing(
        root, pictures(), [](const Picture &p) { return artgen_files::painted(p.width, p.height, p.paint); });
}

} // namespace artgen_shop_page
