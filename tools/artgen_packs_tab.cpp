// The bell is a colour function over the picture in units (x, y from -1 to 1, y down), sampled four
// times a pixel for soft edges: a gold bell with a darker rim and its clapper, struck through by a
// red bar, inside a clear margin so the icon can be trimmed.

#include "artgen_packs_tab.h"

#include "artgen_files.h"
#include "engine/image.h"

#include <cmath>
#include <filesystem>

namespace artgen_packs_tab {

namespace {

constexpr const char *BELL = "assets/presentation/offers/flow_b/adfree_bell.png";

Color bell(float x, float y) {
    // The red bar from the upper left to the lower right, over everything.
    if (std::abs(x - y) < 0.13f && std::abs(x) < 0.78f && std::abs(y) < 0.78f)
        return Color(0.86f, 0.2f, 0.16f, 1);
    // The clapper under the mouth.
    if (std::hypot(x, y - 0.62f) < 0.13f)
        return Color(0.72f, 0.5f, 0.18f, 1);
    // The top knob.
    if (std::hypot(x, y + 0.66f) < 0.1f)
        return Color(0.95f, 0.78f, 0.32f, 1);
    // The body widens from the crown to the mouth.
    if (y < -0.58f || y > 0.48f)
        return Color(0, 0, 0, 0);
    const float t = (y + 0.58f) / 1.06f;
    const float half = 0.28f + 0.42f * t * t;
    if (std::abs(x) > half)
        return Color(0, 0, 0, 0);
    if (y > 0.38f || std::abs(x) > half - 0.07f)
        return Color(0.78f, 0.55f, 0.2f, 1);
    const float shade = 1.0f - 0.25f * (x + half) / (2 * half);
    return Color(0.98f * shade, 0.8f * shade, 0.34f * shade, 1);
}

} // namespace

std::vector<std::string> paths() {
    return {BELL};
}

int write(const std::string &root) {
    if (std::filesystem::exists(std::filesystem::path(root) / BELL))
        return 0;
    return artgen_files::save(root, BELL, artgen_files::painted(160, 160, bell)) ? 0 : 1;
}

} // namespace artgen_packs_tab
