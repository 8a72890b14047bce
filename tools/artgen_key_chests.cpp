// Each picture is a colour function over the picture in units (x, y from -1 to 1, y down), sampled
// four times a pixel. The chests keep a clear margin so that their icons can be trimmed.

#include "artgen_key_chests.h"

#include "artgen_files.h"
#include "engine/image.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

namespace artgen_key_chests {

namespace {

using Paint = std::function<Color(float x, float y)>;
struct Picture {
    std::string path;
    int side;
    Paint paint;
};

constexpr const char *FLOW = "assets/presentation/offers/flow_b/";

Color hex(uint32_t v, float a = 1) {
    return Color(float(v >> 16 & 0xff) / 255, float(v >> 8 & 0xff) / 255, float(v & 0xff) / 255, a);
}
Color none() {
    return Color(0, 0, 0, 0);
}

// A chest of `body` with `band` bands, a lid arching over it and a gem of `gem` on its lock.
Paint chest(uint32_t body, uint32_t band, uint32_t gem) {
    return [=](float x, float y) {
        if (std::abs(x) > 0.78f || y > 0.72f || y < -0.62f)
            return none();
        if (y < -0.1f && y < -0.62f + 0.3f * (1 - x * x))
            return none();
        if (std::hypot(x, y - 0.08f) < 0.13f)
            return hex(gem);
        if (std::abs(y + 0.1f) < 0.06f || std::abs(std::abs(x) - 0.52f) < 0.07f)
            return hex(band);
        return y < -0.1f ? hex(body).lightened(0.18f) : hex(body);
    };
}

// A bell with a clapper, struck through by the no-ads stroke.
Color bell(float x, float y) {
    if (std::abs(x + y * 0.9f) < 0.07f && std::hypot(x, y) < 0.85f)
        return hex(0xe0352b);
    if (std::hypot(x, y - 0.62f) < 0.13f)
        return hex(0xffd660);
    const float half = 0.22f + 0.45f * std::clamp((y + 0.6f) / 1.1f, 0.0f, 1.0f);
    if (y > -0.6f && y < 0.5f && std::abs(x) < half)
        return y < -0.2f ? hex(0xf0c050) : hex(0xd9a030);
    if (std::hypot(x, y + 0.66f) < 0.1f)
        return hex(0xd9a030);
    return none();
}

// A green check mark.
Color check(float x, float y) {
    const bool short_arm = x > -0.62f && x < -0.1f && std::abs((y - 0.05f) - (x + 0.62f)) < 0.16f;
    const bool long_arm = x > -0.2f && x < 0.7f && std::abs((y - 0.5f) + (x + 0.1f) * 1.2f) < 0.16f;
    return short_arm || long_arm ? hex(0x8fd16f) : none();
}

std::vector<Picture> pictures() {
    const std::string flow(FLOW);
    return {
        {flow + "chest_ice_diamond.png", 160, chest(0x3f7fc8, 0xbfe6ff, 0x8fe0ff)},
        {flow + "chest_jade_green.png", 160, chest(0x2f8a5c, 0xdea83c, 0x7ff0b0)},
        {flow + "adfree_bell.png", 192, bell},
        {"assets/presentation/icons/attendance_check.png", 48, check},
    };
}

} // namespace

std::vector<std::string> paths() {
    return artgen_files::paths_of(pictures());
}

int write(const std::string &root) {
    return artgen_files::save_missing(
        root, pictures(), [](const Picture &p) { return artgen_files::painted(p.side, p.side, p.paint); });
}

} // namespace artgen_key_chests
