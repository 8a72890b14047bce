#include "artgen_spirit_ui.h"

#include "artgen_files.h"
#include "engine/image.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

namespace artgen_spirit_ui {

namespace {

Color spirit_rgb(int r, int g, int b, float a = 1.0f) {
    return Color(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, a);
}

// The signs drawn inside a badge, x and y from -1 to 1.
using Sign = std::function<bool(float x, float y)>;

Sign spirit_plus() {
    return [](float x, float y) {
        return (std::fabs(x) < 0.14f && std::fabs(y) < 0.5f) || (std::fabs(y) < 0.14f && std::fabs(x) < 0.5f);
    };
}
Sign spirit_bolt() {
    return [](float x, float y) { return std::fabs(x + y * 0.45f) < 0.14f && std::fabs(y) < 0.6f; };
}
Sign spirit_ring_sign() {
    return [](float x, float y) {
        const float r = std::hypot(x, y);
        return r > 0.3f && r < 0.5f;
    };
}
Sign spirit_star() {
    return [](float x, float y) {
        const float r = std::hypot(x, y);
        float a = std::atan2(x, -y);
        const float step = float(M_PI) / 4.0f;
        a = std::fmod(std::fabs(a), 2 * step);
        const float t = std::fabs(a - step) / step;
        return r < 0.6f * (0.35f + 0.65f * t * t);
    };
}

// A round badge of `fill` with a bone rim and `sign` in pale gold.
Image spirit_badge(Color fill, const Sign &sign) {
    const Color rim = spirit_rgb(236, 226, 200), ink = spirit_rgb(255, 236, 170);
    return artgen_files::covered(ICON_SIDE, ICON_SIDE, [&](float x, float y, Color &c) {
        const float r = std::hypot(x, y);
        if (r > 0.95f)
            return false;
        c = r > 0.85f ? rim : sign(x, y) ? ink : fill;
        return true;
    });
}

// A thin gold ring near the picture's edge, the colour the battle settings draw theirs in.
Image spirit_ring() {
    const Color gold = spirit_rgb(201, 154, 75);
    return artgen_files::covered(RING_SIDE, RING_SIDE, [&gold](float x, float y, Color &c) {
        const float r = std::hypot(x, y);
        c = gold;
        return r > 0.76f && r < 0.94f;
    });
}

// One form's attack strip: an orb in the form's rim colour swelling, then a spark thrown to the
// right; the first cell is the orb at rest, so the resting clip shows it still.
Image spirit_attack_strip(Color tone) {
    const Color core = spirit_rgb(255, 244, 210);
    Image strip(ATTACK_CELL * ATTACK_FRAMES, ATTACK_CELL);
    for (int f = 0; f < ATTACK_FRAMES; ++f) {
        const float t = float(f) / float(ATTACK_FRAMES - 1);
        const float swell = 0.42f + 0.14f * std::sin(t * float(M_PI));
        const float spark_x = -0.2f + 1.1f * t;
        const Image cell = artgen_files::covered(ATTACK_CELL, ATTACK_CELL, [&](float x, float y, Color &c) {
            const float r = std::hypot(x + 0.25f, y);
            if (r < swell) {
                c = r < swell * 0.45f ? core : tone;
                return true;
            }
            if (f > 0 && std::hypot(x - spark_x, y) < 0.14f) {
                c = core;
                return true;
            }
            return false;
        });
        for (int py = 0; py < ATTACK_CELL; ++py)
            for (int px = 0; px < ATTACK_CELL; ++px)
                strip.set_pixel(f * ATTACK_CELL + px, py, cell.get_pixel(px, py));
    }
    return strip;
}

struct Badge {
    const char *path;
    Color fill;
    Sign sign;
};

} // namespace

int write(const std::string &root) {
    const std::vector<Badge> badges = {
        {"assets/presentation/icons/spirit_ui/spirit_level.png", spirit_rgb(58, 92, 150), spirit_star()},
        {"assets/presentation/icons/spirit_ui/spirit_equip.png", spirit_rgb(96, 70, 150), spirit_plus()},
        {"assets/presentation/icons/spirit_ui/spirit_role_freeze.png", spirit_rgb(70, 150, 190),
         spirit_star()},
        {"assets/presentation/icons/spirit_ui/spirit_role_boss_skill.png", spirit_rgb(150, 40, 40),
         spirit_bolt()},
        {"assets/presentation/icons/spirit_ui/spirit_partner.png", spirit_rgb(190, 140, 50), spirit_star()},
        {"assets/presentation/icons/spirit_ui/element_light.png", spirit_rgb(220, 190, 90),
         spirit_ring_sign()},
    };
    auto keep_or_save = [&root](const char *path, const Image &image) {
        // A picture drawn before, by this run or another step of it, is kept.
        if (std::filesystem::exists(std::filesystem::path(root) / path))
            return true;
        return artgen_files::save(root, path, image);
    };
    if (!keep_or_save(RING, spirit_ring()))
        return 1;
    for (const Badge &b : badges)
        if (!keep_or_save(b.path, spirit_badge(b.fill, b.sign)))
            return 1;
    // The rims of forms 4 to 7, as the spirit cards draw them.
    const Color tones[] = {spirit_rgb(0xe0, 0x9a, 0x2a), spirit_rgb(0xe0, 0x35, 0x2b),
                           spirit_rgb(0xe0, 0x35, 0x2b), spirit_rgb(0x4f, 0xe3, 0xf0)};
    for (int form = ATTACK_FIRST_FORM; form <= ATTACK_LAST_FORM; ++form) {
        const std::string path = std::string(ATTACK_DIR) + "spirit_attack_e" + std::to_string(form) + ".png";
        if (!keep_or_save(path.c_str(), spirit_attack_strip(tones[form - ATTACK_FIRST_FORM])))
            return 1;
    }
    return 0;
}

} // namespace artgen_spirit_ui
