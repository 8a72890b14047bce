// Two small pictures, drawn at twice their shown size so they stay crisp on dense screens; four
// samples a pixel for soft edges. A picture drawn before is kept.

#include "artgen_diary.h"
#include "artgen_files.h"

#include "engine/image.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace artgen_diary {

namespace {

constexpr const char *BOOK = "assets/presentation/icons/novice_diary.png";
constexpr const char *CHEST = "assets/presentation/icons/offers/chest_diary_pass.png";
constexpr int SIDE = 128;

using Shape = std::function<bool(float x, float y, Color &out)>;

Color diary_rgb(int r, int g, int b) {
    return Color(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f);
}

// A leather book with an amber clasp and a bookmark ribbon; x and y from -1 to 1, y down.
bool diary_book_at(float x, float y, Color &out) {
    const bool cover = std::fabs(x) < 0.62f && std::fabs(y) < 0.8f;
    const bool pages = x > 0.5f && x < 0.7f && std::fabs(y) < 0.74f;
    const bool spine = cover && x < -0.48f;
    const bool clasp = std::hypot(x - 0.05f, y + 0.05f) < 0.2f;
    const bool ribbon = std::fabs(x + 0.2f) < 0.07f && y > 0.6f && y < 0.95f;
    const bool rim = cover && (std::fabs(x) > 0.54f || std::fabs(y) > 0.72f);
    if (clasp)
        out = diary_rgb(242, 166, 59);
    else if (ribbon)
        out = diary_rgb(200, 52, 40);
    else if (pages)
        out = diary_rgb(238, 222, 182);
    else if (spine)
        out = diary_rgb(92, 48, 28);
    else if (rim)
        out = diary_rgb(196, 140, 70);
    else if (cover)
        out = diary_rgb(132, 68, 38);
    else
        return false;
    return true;
}

// A chest with a gold band and a red seal.
bool diary_chest_at(float x, float y, Color &out) {
    const bool lid = std::fabs(x) < 0.8f && y > -0.6f && y < -0.1f;
    const bool body = std::fabs(x) < 0.8f && y >= -0.1f && y < 0.7f;
    const bool band = (lid || body) && (std::fabs(x) < 0.1f || std::fabs(y + 0.1f) < 0.06f);
    const bool seal = std::hypot(x, y - 0.15f) < 0.18f;
    if (seal)
        out = diary_rgb(208, 56, 40);
    else if (band)
        out = diary_rgb(236, 184, 94);
    else if (lid)
        out = diary_rgb(150, 88, 46);
    else if (body)
        out = diary_rgb(118, 66, 34);
    else
        return false;
    return true;
}

Image diary_draw(const Shape &shape) {
    return artgen_files::covered(SIDE, SIDE, shape);
}

} // namespace

int write(const std::string &root) {
    int failed = 0;
    const std::pair<const char *, Shape> pictures[] = {{BOOK, diary_book_at}, {CHEST, diary_chest_at}};
    for (const auto &[path, shape] : pictures) {
        const std::filesystem::path file = std::filesystem::path(root) / path;
        if (std::filesystem::exists(file))
            continue;
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (!diary_draw(shape).save_png(file.string())) {
            std::fprintf(stderr, "artgen: cannot write %s\n", file.string().c_str());
            failed = 1;
        }
    }
    return failed;
}

} // namespace artgen_diary
