// Every picture is sampled four times a pixel for soft edges. A familiar's form grows brighter and
// gains a halo with each tier; attribute familiars are wisps of their element, battle familiars hooded
// spirits with their kind's mark, weapons a dark shaft with a bright edge (the part the element tints).

#include "artgen_familiars.h"

#include "artgen_files.h"
#include "base/json.h"
#include "engine/image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string_view>

namespace artgen_familiars {

namespace {

constexpr const char *DOCUMENT = "progression/familiars_v1.json";
constexpr const char *DIR = "assets/presentation/familiars";

using Shape = std::function<bool(float, float)>;

// A picture built up in layers: each call to layer paints over what earlier calls left, so the
// order of calls decides what covers what. Pixels that no layer hits are left as the image was
// created.
struct FamCanvas {
    Image image;
    explicit FamCanvas(int w, int h) : image(w, h) {}
    // Paints `c` where `inside` holds, in coordinates from -1 to 1 across the shorter side, y down.
    void layer(Color c, const Shape &inside) {
        const int w = image.width(), h = image.height();
        // Both axes are divided by the shorter side, so shapes keep their proportions on wide
        // pictures. On a 720 by 300 canvas y runs from -1 to 1 and x from -2.4 to 2.4.
        const float side = float(std::min(w, h));
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px) {
                int hits = 0;
                // The samples sit at 0.25 and 0.75 of the pixel on each axis. A shape that holds
                // at two of the four, painted with alpha 0.9, covers the pixel with 0.45.
                for (int s = 0; s < 4; ++s) {
                    const float x = ((float(px) + 0.25f + 0.5f * float(s % 2)) - float(w) / 2) / side * 2;
                    const float y = ((float(py) + 0.25f + 0.5f * float(s / 2)) - float(h) / 2) / side * 2;
                    hits += inside(x, y) ? 1 : 0;
                }
                if (!hits)
                    continue;
                const float a = float(hits) / 4.0f * c.a;
                const Color o = image.get_pixel(px, py);
                // Blends over the old pixel with colours not multiplied by alpha, hence the
                // division by the resulting alpha. An empty pixel gives k = 1 and takes the new
                // colour whole; alpha 0.5 over 0.5 gives 0.75 and k = 0.67.
                const float out_a = o.a + (1 - o.a) * a;
                const float k = out_a > 0 ? a / out_a : 0;
                image.set_pixel(
                    px, py,
                    Color(o.r + (c.r - o.r) * k, o.g + (c.g - o.g) * k, o.b + (c.b - o.b) * k, out_a));
            }
    }
};

// Takes the colour as 0xRRGGBB; the shift binds tighter than the mask, so each channel is moved
// down first and then cut to eight bits.
Color fam_hex(uint32_t rgb, float a = 1.0f) {
    return Color(float(rgb >> 16 & 0xff) / 255.0f, float(rgb >> 8 & 0xff) / 255.0f,
                 float(rgb & 0xff) / 255.0f, a);
}

// An id without an entry gets the violet at the end, so an id newly added to the document still
// draws without a change here.
Color fam_kind_color(std::string_view id) {
    static constexpr std::array<std::pair<std::string_view, uint32_t>, 12> COLORS = {{
        {"fire", 0xff7a3a},
        {"water", 0x5fb0ff},
        {"wind", 0x7fe0a0},
        {"earth", 0xe0b060},
        {"fox", 0xd8c8ff},
        {"painter", 0xf0e0c0},
        {"shaman", 0x9fe0d0},
        {"cannon", 0xc0b0a0},
        {"scythe", 0xc8d0e0},
        {"spear", 0xb8e0ff},
        {"sickle", 0xf0f0c0},
        {"flail", 0xd0c0b0},
    }};
    for (const auto &[id_, rgb] : COLORS)
        if (id_ == id)
            return fam_hex(rgb);
    return fam_hex(0xb48cff);
}

// An FNV-1a hash brought into the range 0 to 0.999. It depends on the id's bytes alone, so a
// familiar keeps its size from run to run; the cast to uint8_t keeps the sign of char out of the
// result.
float fam_hash(std::string_view id) {
    uint32_t h = 2166136261u;
    for (char c : id)
        h = (h ^ uint8_t(c)) * 16777619u;
    return float(h % 1000) / 1000.0f;
}

// A wisp of the element: a flame, a drop, a swirl or a stone, with two eyes.
void fam_wisp(FamCanvas &cv, std::string_view id, Color body, float grow) {
    // With the grow values fam_picture passes, s runs from 0.62 at tier 0 to just under 0.76 at
    // tier 3.
    const float s = 0.62f + grow;
    Shape shape;
    if (id == "fire")
        shape = [s](float x, float y) {
            return std::hypot(x / s, (y - 0.15f) / s) < 0.55f ||
                   (std::fabs(x) < (0.1f - y * 0.5f) * s && y > -0.85f * s && y < 0.2f);
        };
    else if (id == "water")
        shape = [s](float x, float y) {
            return std::hypot(x / s, (y - 0.15f) / s) < 0.55f ||
                   (std::fabs(x) < (0.55f + y) * 0.55f * s && y > -0.75f * s && y < 0.2f);
        };
    else if (id == "earth")
        shape = [s](float x, float y) { return std::fabs(x) + std::fabs(y * 0.9f) < 0.7f * s; };
    else
        shape = [s](float x, float y) {
            // Wind and ids not named above: a large circle with a smaller one at its upper left.
            return std::hypot(x / s, y / s) < 0.55f ||
                   std::hypot((x + 0.35f * s) / s, (y + 0.3f * s) / s) < 0.25f;
        };
    // Sampling at 0.94 of the coordinates enlarges the shape by about 6 percent, and the offset
    // moves it slightly down. Painted before the body, it remains visible as a dark outline.
    cv.layer(body.darkened(0.45f), [shape](float x, float y) { return shape(x * 0.94f, y * 0.94f - 0.03f); });
    cv.layer(body, shape);
    // The same trick the other way: a factor of 1.6 shrinks the shape to 0.625 of its size, and
    // the added offsets move this highlight up and to the left.
    cv.layer(body.lightened(0.5f),
             [shape, s](float x, float y) { return shape(x * 1.6f + 0.1f, y * 1.6f + 0.15f * s); });
    const Color eye = fam_hex(0x1a1420);
    cv.layer(eye, [s](float x, float y) {
        return std::hypot(x + 0.16f * s, y - 0.1f) < 0.07f * s ||
               std::hypot(x - 0.16f * s, y - 0.1f) < 0.07f * s;
    });
}

// A hooded spirit facing right, its kind's mark on top; the right hand at about (0.68, 0.58) of the
// square, where the fused figure puts the weapon.
void fam_spirit(FamCanvas &cv, std::string_view id, Color body, float grow) {
    const float s = 0.9f + grow * 0.3f;
    auto hood = [s](float x, float y) { return std::hypot(x / s, (y + 0.25f) / s) < 0.42f; };
    auto robe = [s](float x, float y) {
        // The robe widens downwards: half its width is 0.175 * s at the top edge (y = -0.2) and
        // about 0.65 * s at the hem (y = 0.85).
        const float half = (0.22f + (y + 0.1f) * 0.45f) * s;
        return y > -0.2f && y < 0.85f && std::fabs(x) < half;
    };
    // The hand is the ellipse around (0.36, 0.16), which in parts of the square is (0.36 + 1) / 2
    // = 0.68 and (0.16 + 1) / 2 = 0.58. It is not scaled by s, so the hand stays put at each tier;
    // moving it would part it from the fused figure's weapon.
    auto arm = [](float x, float y) {
        return std::hypot((x - 0.36f) / 1.4f, y - 0.16f) < 0.1f ||
               (x > 0.05f && x < 0.38f && std::fabs(y - 0.12f + (x - 0.05f) * 0.15f) < 0.07f);
    };
    const Color shade = body.darkened(0.5f);
    cv.layer(shade, [=](float x, float y) {
        return robe(x * 0.95f, y * 0.97f - 0.02f) || hood(x * 0.95f, y * 0.95f);
    });
    cv.layer(body, [=](float x, float y) { return robe(x, y) || hood(x, y); });
    cv.layer(body.darkened(0.2f), arm);
    // The dark opening of the hood is set 0.06 to the right of the hood's centre, which turns the
    // face to the right. It must come after the body and before the eyes.
    cv.layer(fam_hex(0x120e18),
             [s](float x, float y) { return std::hypot((x - 0.06f) / s, (y + 0.22f) / s) < 0.24f; });
    const Color glow = fam_hex(0xfff0a0);
    cv.layer(glow, [s](float x, float y) {
        return std::hypot(x - 0.13f * s, y + 0.24f * s) < 0.045f ||
               std::hypot(x + 0.02f * s, y + 0.24f * s) < 0.04f;
    });
    const Color mark = body.lightened(0.35f);
    if (id == "fox")
        cv.layer(mark, [s](float x, float y) {
            // Two bars that lean towards each other as they rise: the left one is centred on x =
            // -0.2 * s at y = -0.5 and 0.09 further right at y = -0.8.
            return (y < -0.5f * s && y > -0.85f * s) &&
                   (std::fabs(x + 0.2f * s + (y + 0.5f) * 0.3f) < 0.08f ||
                    std::fabs(x - 0.25f * s - (y + 0.5f) * 0.3f) < 0.08f);
        });
    else if (id == "painter")
        cv.layer(mark, [s](float x, float y) {
            return y < -0.58f * s && y > -0.72f * s && std::fabs(x) < 0.45f * s;
        });
    else if (id == "shaman")
        cv.layer(mark, [s](float x, float y) {
            // The added 1 shifts the pattern so that the middle stays free: at x = 0 the remainder
            // is 0.1, which is no bar. Bars fall where |x| is about 0.08 to 0.15 and 0.26 to 0.33,
            // two on each side.
            return y < -0.55f * s && y > -0.9f * s && std::fmod(std::fabs(x) + 1.0f, 0.18f) < 0.07f &&
                   std::fabs(x) < 0.35f;
        });
    else
        cv.layer(mark, [s](float x, float y) {
            // Cannon, and ids not named above: a level bar that reaches further to the right than
            // to the left.
            return std::fabs(y + 0.62f * s) < 0.09f && x > -0.1f && x < 0.6f * s;
        });
}

// A weapon from the lower left (the handle) to the upper right: a dark shaft, a head of the kind's
// shape and a bright edge.
void fam_weapon(FamCanvas &cv, std::string_view id, Color metal, float grow) {
    // The factor is 1 over the root of 2, so lengths along the weapon equal lengths in the
    // picture: the lower left corner lies at -1.41 and the upper right at 1.41.
    auto along = [](float x, float y) { return (x - y) * 0.7071f; };  // from the lower left up
    auto across = [](float x, float y) { return (x + y) * 0.7071f; }; // perpendicular
    const Color shaft = fam_hex(0x4a3526);
    const float reach = 0.95f + grow * 0.1f;
    // The flail has its own layers and returns early, since its head hangs from a chain. The chain
    // runs from the shaft's end at -0.2 to 0.55; the ball, centred near 0.67 with radius 0.28, is
    // painted last and hides the chain's end.
    if (id == "flail") {
        cv.layer(shaft, [=](float x, float y) {
            return std::fabs(across(x, y)) < 0.06f && along(x, y) > -1.15f && along(x, y) < -0.2f;
        });
        cv.layer(metal.darkened(0.3f), [=](float x, float y) {
            return std::fabs(across(x, y)) < 0.025f && along(x, y) > -0.2f && along(x, y) < 0.55f;
        });
        cv.layer(metal,
                 [=](float x, float y) { return std::hypot(x - 0.5f * reach, y + 0.5f * reach) < 0.28f; });
        cv.layer(fam_hex(0xffffff),
                 [=](float x, float y) { return std::hypot(x - 0.44f * reach, y + 0.56f * reach) < 0.09f; });
        return;
    }
    // The sickle has a short handle. For the other kinds the shaft ends at 0.55, a little past the
    // spear head's start at 0.5, so no gap shows between them.
    const float shaft_end = id == "sickle" ? -0.45f : 0.55f;
    cv.layer(shaft, [=](float x, float y) {
        return std::fabs(across(x, y)) < 0.055f && along(x, y) > -1.2f && along(x, y) < shaft_end;
    });
    Shape head;
    if (id == "scythe")
        head = [=](float x, float y) {
            // A piece of a ring around (0.15, -0.85); the limits on x and y cut the full ring down
            // to the blade.
            const float d = std::hypot(x - 0.15f, y + 0.85f);
            return d < 0.75f * reach && d > 0.58f * reach && x < 0.35f && y < -0.2f;
        };
    else if (id == "spear")
        head = [=](float x, float y) {
            const float a = along(x, y), c = across(x, y);
            // The allowed width shrinks to nothing at the tip: with reach 0.95 the head is 0.24 to
            // each side at its base and ends at about 1.19.
            return a > 0.5f && a < 1.25f * reach && std::fabs(c) < (1.25f * reach - a) * 0.35f;
        };
    else
        head = [=](float x, float y) {
            // Sickle, and ids not named above: a ring around a point near the middle, cut by two
            // diagonal lines so that its upper left part remains.
            const float d = std::hypot(x + 0.05f, y + 0.05f);
            return d < 0.62f * reach && d > 0.45f * reach && x + y < 0.1f && x - y > -0.6f;
        };
    cv.layer(metal.darkened(0.35f), head);
    cv.layer(metal, [head](float x, float y) { return head(x * 1.03f, y * 1.03f); });
    // Paints points that lie in the head while the point slightly further out and to the upper
    // right does not, which leaves a thin strip along that edge.
    cv.layer(fam_hex(0xffffff, 0.9f),
             [head](float x, float y) { return head(x, y) && !head(x * 1.06f + 0.02f, y * 1.06f - 0.02f); });
}

// Layers go from back to front: dark disc, halo, figure. Without the backdrop the disc and halo
// are left out, and the tier shows in the figure's brightness and size alone.
Image fam_picture(std::string_view slot, std::string_view id, int tier, bool backdrop) {
    FamCanvas cv(SIZE, SIZE);
    const Color kind = fam_kind_color(id);
    const Color body = kind.lightened(0.12f * float(tier));
    if (backdrop) {
        cv.layer(fam_hex(0x151019), [](float x, float y) { return std::hypot(x, y) < 0.96f; });
        cv.layer(kind.darkened(0.7f), [](float x, float y) { return std::hypot(x, y) < 0.86f; });
    }
    // At tier 1 the halo has alpha 0.28 and radius 0.7; at tier 3 alpha 0.48 and radius 0.9, which
    // stays inside the outer disc of 0.96.
    if (tier > 0 && backdrop)
        cv.layer(kind.with_alpha(0.18f + 0.1f * float(tier)),
                 [tier](float x, float y) { return std::hypot(x, y) < 0.6f + 0.1f * float(tier); });
    // The hash adds less than 0.02, under the tier step of 0.04, so ids differ a little in size
    // without reaching the next tier's growth.
    const float grow = 0.04f * float(tier) + 0.02f * fam_hash(id);
    if (slot == "attribute")
        fam_wisp(cv, id, body, grow);
    else if (slot == "battle")
        fam_spirit(cv, id, body, grow);
    else
        fam_weapon(cv, id, body, grow);
    return cv.image;
}

// The larger dark shape is painted first and frames the lighter one; a pale spot goes on top.
Image fam_soul_icon() {
    FamCanvas cv(64, 64);
    const Color soul = fam_hex(0xb48cff);
    cv.layer(soul.darkened(0.5f), [](float x, float y) {
        return std::hypot(x, (y - 0.15f) * 1.1f) < 0.62f ||
               (std::fabs(x) < (0.15f - y * 0.45f) && y > -0.95f && y < 0.2f);
    });
    cv.layer(soul, [](float x, float y) {
        return std::hypot(x, (y - 0.15f) * 1.1f) < 0.5f ||
               (std::fabs(x) < (0.1f - y * 0.4f) && y > -0.8f && y < 0.2f);
    });
    cv.layer(soul.lightened(0.6f), [](float x, float y) { return std::hypot(x + 0.12f, y - 0.05f) < 0.16f; });
    return cv.image;
}

// The kinship window's health bonus: a heart on a dark disc.
Image fam_heart_icon() {
    FamCanvas cv(64, 64);
    cv.layer(fam_hex(0x241f22), [](float x, float y) { return std::hypot(x, y) < 0.95f; });
    // Two circles make the lobes, and a wedge narrows from 0.55 to each side at y = -0.1 to a
    // point near y = 0.55.
    auto heart = [](float x, float y) {
        return std::hypot(x + 0.25f, y + 0.15f) < 0.3f || std::hypot(x - 0.25f, y + 0.15f) < 0.3f ||
               (y > -0.1f && std::fabs(x) < 0.55f - (y + 0.1f) * 0.85f);
    };
    cv.layer(fam_hex(0x8a1e24), heart);
    cv.layer(fam_hex(0xe04a52), [heart](float x, float y) { return heart(x * 1.15f, y * 1.15f + 0.03f); });
    return cv.image;
}

Image fam_circle() {
    FamCanvas cv(512, 256);
    cv.layer(fam_hex(0x6a4aa0, 0.35f),
             [](float x, float y) { return std::hypot(x / 1.9f, y / 0.8f) < 0.98f; });
    cv.layer(fam_hex(0xb48cff, 0.9f), [](float x, float y) {
        const float d = std::hypot(x / 1.9f, y / 0.8f);
        return d < 0.98f && d > 0.92f;
    });
    cv.layer(fam_hex(0xb48cff, 0.6f), [](float x, float y) {
        const float d = std::hypot(x / 1.9f, y / 0.8f);
        return d < 0.7f && d > 0.66f;
    });
    cv.layer(fam_hex(0xe0d0ff, 0.7f), [](float x, float y) {
        const float d = std::hypot(x / 1.9f, y / 0.8f);
        const float a = std::atan2(y / 0.8f, x / 1.9f);
        // 0.5236 is a twelfth of a full turn, so twelve short marks stand between the two rings.
        // The added 7 keeps the angle positive, because fmod keeps the sign of its first argument
        // and negative remainders would pass the test.
        return d > 0.72f && d < 0.9f && std::fmod(a + 7.0f, 0.5236f) < 0.06f;
    });
    return cv.image;
}

// The first layer holds everywhere and is opaque, so it fills the canvas and has to stay first.
// The beam of light ends at y = 0.45, the centre line of the ring below it.
Image fam_banner() {
    FamCanvas cv(720, 300);
    cv.layer(fam_hex(0x120c1a), [](float, float) { return true; });
    cv.layer(fam_hex(0x2a1c40),
             [](float x, float y) { return std::hypot(x / 2.4f, (y - 0.9f) / 1.2f) < 1.0f; });
    cv.layer(fam_hex(0xb48cff, 0.8f), [](float x, float y) {
        const float d = std::hypot(x / 1.6f, (y - 0.45f) / 0.4f);
        return d < 1.0f && d > 0.93f;
    });
    cv.layer(fam_hex(0xe0d0ff, 0.35f),
             [](float x, float y) { return std::fabs(x) < 0.25f - y * 0.1f && y < 0.45f; });
    // Stars are placed by fixed steps with remainders, so the picture is the same on each run.
    // Star 4 gets x = 0.252 * 2 - 2.2 = -1.696 and y = 1.508 - 0.95 = 0.558.
    for (int i = 0; i < 24; ++i) {
        const float sx = std::fmod(float(i) * 0.613f, 2.2f) * 2.0f - 2.2f,
                    sy = std::fmod(float(i) * 0.377f, 1.6f) - 0.95f;
        cv.layer(fam_hex(0xf0e8ff, 0.8f),
                 [sx, sy](float x, float y) { return std::hypot(x - sx, y - sy) < 0.012f; });
    }
    return cv.image;
}

} // namespace

int write(FileSystem &source, const std::string &root) {
    const auto text = source.read_text(DOCUMENT);
    const json::Parsed doc = text ? json::parse_object(*text) : json::Parsed{};
    // A document that cannot be read or parsed gives no slots: the loop below draws nothing, and
    // the four fixed pictures are still written.
    const Dict slots =
        doc.ok() && doc.value.is_object() ? json::rec(doc.value.get_object(), "slots") : Dict{};
    // Counted before the save, but a failed save leaves the function, so at the stamp the count
    // equals the successful saves. One attribute id and one weapon id give 8 + 12 + 4 = 24.
    size_t drawn = 0;
    auto save = [&root, &drawn](const std::string &path, const Image &image) {
        ++drawn;
        return artgen_files::save(root, path, image);
    };
    for (const auto &slot : slots) {
        if (!slot.value().is_array())
            continue;
        for (const Value &v : slot.value().get_array()) {
            if (!v.is_string())
                continue;
            // File names hold the id but not the slot, so an id must be unique across slots or the
            // later one overwrites the earlier.
            const std::string id(v.get_string());
            for (int tier = 0; tier < 4; ++tier) {
                // Tier 0 has no suffix: "fox" gives fam_fox.png, then fam_fox_t1.png to
                // fam_fox_t3.png.
                const std::string tail = tier ? "_t" + std::to_string(tier) : std::string();
                if (!save(std::string(DIR) + "/fam_" + id + tail + ".png",
                          fam_picture(slot.key(), id, tier, true)) ||
                    !save(std::string(DIR) + "/clean/fam_" + id + tail + ".png",
                          fam_picture(slot.key(), id, tier, false)))
                    return 1;
                if (slot.key() == "weapon" && !save(std::string(DIR) + "/weapons/wfam_" + id + tail + ".png",
                                                    fam_picture(slot.key(), id, tier, false)))
                    return 1;
            }
        }
    }
    if (!save("assets/presentation/icons/skill_tab/wraithkin.png", fam_soul_icon()) ||
        !save(std::string(DIR) + "/kinship_health.png", fam_heart_icon()) ||
        !save("assets/presentation/menu_art_t50/familiar_circle_v1.png", fam_circle()) ||
        !save("assets/presentation/menu_art_t50/sanctum_circle_scene.png", fam_banner()))
        return 1;
    // The stamp comes last, so a run that failed to save a picture returns before writing it.
    return artgen_files::stamp(root, std::string(DIR), ".artgen", drawn) ? 0 : 1;
}

} // namespace artgen_familiars
