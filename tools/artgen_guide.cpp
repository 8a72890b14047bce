// A rolled parchment with two ink lines and a red seal, drawn at twice its shown size of 20 px so it
// stays crisp on dense screens; four samples a pixel for soft edges.

#include "artgen_guide.h"
#include "artgen_files.h"

#include "engine/image.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace artgen_guide {

namespace {

constexpr const char *SCROLL = "assets/presentation/icons/guide_scroll.png";
constexpr int SIDE = 40;

Color guide_rgb(int r, int g, int b) {
    return Color(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f);
}

// The colour at a point of the picture, x and y from -1 to 1 (y down); none outside the scroll.
bool guide_scroll_at(float x, float y, Color &out) {
    const bool sheet = std::fabs(x) < 0.6f && std::fabs(y) < 0.72f;
    const bool rolls = std::fabs(x) < 0.8f && std::fabs(y) > 0.6f && std::fabs(y) < 0.9f;
    const bool seal = std::hypot(x - 0.38f, y - 0.36f) < 0.2f;
    const bool ink = std::fabs(x) < 0.38f && (std::fabs(y + 0.3f) < 0.06f || std::fabs(y + 0.02f) < 0.06f);
    if (seal)
        out = guide_rgb(200, 60, 44);
    else if (ink && sheet)
        out = guide_rgb(92, 62, 38);
    else if (rolls)
        out = guide_rgb(196, 150, 90);
    else if (sheet)
        out = guide_rgb(236, 216, 170);
    else
        return false;
    return true;
}

Image guide_scroll() {
    return artgen_files::covered(SIDE, SIDE, guide_scroll_at);
}

} // namespace

int write(const std::string &root) {
    int failed = 0;
    const std::filesystem::path file = std::filesystem::path(root) / SCROLL;
    // A picture drawn before, by this run or another step of it, is kept.
    if (std::filesystem::exists(file))
        return failed;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (!guide_scroll().save_png(file.string())) {
        std::fprintf(stderr, "artgen: cannot write %s\n", file.string().c_str());
        failed = 1;
    }
    return failed;
}

} // namespace artgen_guide
