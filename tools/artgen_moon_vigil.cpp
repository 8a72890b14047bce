// Flat shapes in the vigil's pale blue and wax cream, four samples a pixel for soft edges. Each
// picture is a function from a point (x and y from -1 to 1, y down) to a colour, or none outside it.

#include "artgen_moon_vigil.h"
#include "artgen_files.h"

#include "engine/image.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace artgen_moon_vigil {

namespace {

using Shape = std::function<bool(float x, float y, Color &out)>;

Color vigil_rgb(int r, int g, int b) {
    return Color(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f);
}

// A drop of wax with a pale shine.
bool vigil_wax(float x, float y, Color &out) {
    const float body = std::hypot(x, (y - 0.2f) * 1.1f);
    const bool tip = y < 0.2f && std::fabs(x) < (y + 0.9f) * 0.6f;
    if (body > 0.7f && !tip)
        return false;
    out = std::hypot(x + 0.25f, y - 0.05f) < 0.18f ? vigil_rgb(255, 252, 236) : vigil_rgb(232, 222, 188);
    return true;
}

// A cloth pouch tied at the neck, a wax drop on its face.
bool vigil_pouch(float x, float y, Color &out) {
    const bool sack = std::hypot(x, (y - 0.25f) * 1.2f) < 0.7f;
    const bool neck = std::fabs(y + 0.45f) < 0.1f && std::fabs(x) < 0.35f;
    const bool ruff = y < -0.5f && y > -0.85f && std::fabs(x) < 0.45f - (y + 0.85f) * 0.3f;
    if (!sack && !neck && !ruff)
        return false;
    if (neck)
        out = vigil_rgb(196, 160, 92);
    else if (std::hypot(x, y - 0.25f) < 0.22f)
        out = vigil_rgb(236, 226, 194);
    else
        out = vigil_rgb(86, 98, 140);
    return true;
}

// A chest under a crescent.
bool vigil_chest(float x, float y, Color &out) {
    const bool moon = std::hypot(x, y + 0.62f) < 0.3f && std::hypot(x - 0.12f, y + 0.7f) > 0.26f;
    const bool lid = std::fabs(x) < 0.8f && y > -0.25f && y < 0.05f;
    const bool box = std::fabs(x) < 0.8f && y >= 0.05f && y < 0.75f;
    const bool band = std::fabs(x) < 0.1f && y > -0.25f && y < 0.75f;
    if (moon)
        out = vigil_rgb(240, 240, 220);
    else if (band)
        out = vigil_rgb(214, 190, 120);
    else if (lid)
        out = vigil_rgb(104, 120, 170);
    else if (box)
        out = vigil_rgb(70, 82, 126);
    else
        return false;
    return true;
}

// Night over a hill line, a full moon at the right.
bool vigil_banner(float x, float y, Color &out) {
    const float hill = 0.45f + 0.12f * std::sin(x * 4.0f);
    if (std::hypot((x - 0.6f) * 4.0f, y + 0.2f) < 0.5f)
        out = vigil_rgb(244, 242, 224);
    else if (y > hill)
        out = vigil_rgb(28, 32, 52);
    else
        out = Color(0.12f + 0.1f * (y + 1.0f), 0.14f + 0.1f * (y + 1.0f), 0.3f + 0.08f * (y + 1.0f));
    return true;
}

Image vigil_draw(int w, int h, const Shape &shape) {
    return artgen_files::covered(w, h, shape);
}

} // namespace

int write(const std::string &root) {
    struct Picture {
        const char *path;
        int w, h;
        Shape shape;
    };
    const Picture pictures[] = {
        {"assets/presentation/icons/events/moon_wax.png", 64, 64, vigil_wax},
        {"assets/presentation/icons/events/moon_wax_pouch.png", 128, 128, vigil_pouch},
        {"assets/presentation/icons/events/pale_moon_chest.png", 160, 128, vigil_chest},
        {"assets/presentation/events/pale_moon_banner.png", 720, 240, vigil_banner},
    };
    int failed = 0;
    for (const Picture &p : pictures) {
        const std::filesystem::path file = std::filesystem::path(root) / p.path;
        // A picture drawn before, by this run or another step of it, is kept.
        if (std::filesystem::exists(file))
            continue;
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (!vigil_draw(p.w, p.h, p.shape).save_png(file.string())) {
            std::fprintf(stderr, "artgen: cannot write %s\n", file.string().c_str());
            failed = 1;
        }
    }
    return failed;
}

} // namespace artgen_moon_vigil
