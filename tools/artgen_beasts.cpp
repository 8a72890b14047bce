/*
 * Draws item pictures, a backdrop and an icon per beast, and saves those that do not exist yet.
 * write() handles the fixed pictures first, then reads the beast document and makes an icon for
 * each row with a positive index. The shapes are functions that take a point, return whether it is
 * covered and set its colour, and artgen_files::covered() turns them into images. A failed save
 * ends the run at once with 1.
 */
#include "artgen_beasts.h"

#include "artgen_files.h"
#include "base/files.h"
#include "base/format.h"
#include "base/json.h"
#include "engine/image.h"

#include <cmath>
#include <filesystem>
#include <string_view>

namespace artgen_beasts {

namespace {

constexpr const char *DIR = "assets/presentation/companions/beasts/";

Color beast_rgb(int r, int g, int b) {
    return Color(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f);
}

// An unknown or missing kind falls through to the last tone, so such a beast still gets an icon.
Color kind_tone(std::string_view kind) {
    if (kind == "Wild")
        return beast_rgb(208, 106, 42);
    if (kind == "Flying")
        return beast_rgb(74, 168, 232);
    if (kind == "Magic")
        return beast_rgb(138, 90, 208);
    if (kind == "Dragon")
        return beast_rgb(200, 58, 58);
    return beast_rgb(236, 184, 94);
}

// Scales the channels without clamping and makes the result opaque. A factor above 1 can pass full
// brightness: 236 at 1.1 comes to about 1.02.
Color shade(Color c, float f) {
    return Color(c.r * f, c.g * f, c.b * f, 1);
}

// True when a file is already there. Callers test it before drawing, so a picture that exists
// costs no work and is not overwritten; delete the file to have it drawn anew.
bool keep(const std::string &root, const std::string &path) {
    return std::filesystem::exists(std::filesystem::path(root) / path);
}

// A beast's head on a disc of its kind: ears, snout and eyes, shaped a little by its index so the
// icons of one kind differ.
Image beast_icon(Color tone, int64_t index) {
    // The remainders by 3 and by 4 give twelve different pairs, so shapes repeat after twelve:
    // index 1 and index 13 both get ear 0.23 and snout 0.26.
    const float ear = 0.18f + 0.05f * float(index % 3);
    const float snout = 0.22f + 0.04f * float(index % 4);
    return artgen_files::covered(96, 96, [&](float x, float y, Color &c) {
        const float r = std::hypot(x, y);
        if (r > 0.96f)
            return false;
        // A darker rim outside 0.88; inside it the tone brightens from about 0.36 to 0.45 towards
        // the centre. The features below overwrite this colour, so their order matters: fur,
        // muzzle, eyes, then nose.
        c = r > 0.88f ? shade(tone, 0.45f) : shade(tone, 0.35f + 0.1f * (1 - r));
        const Color fur = shade(tone, 1.1f);
        const bool head = std::hypot(x / 0.5f, (y - 0.05f) / 0.42f) < 1;
        // Taking the absolute value of x mirrors one ear to both sides. Its half-width shrinks
        // downward: an ear of 0.23 starts at that at the top and is about 0.05 where it stops at y
        // = -0.25.
        const bool ears =
            (std::fabs(std::fabs(x) - 0.32f) < ear - (y + 0.62f) * 0.5f) && y > -0.62f && y < -0.25f;
        const bool muzzle = std::hypot(x / snout, (y - 0.3f) / 0.16f) < 1;
        if (head || ears)
            c = fur;
        if (muzzle)
            c = beast_rgb(236, 220, 190);
        if (std::hypot(std::fabs(x) - 0.2f, y + 0.02f) < 0.07f)
            c = beast_rgb(30, 20, 14);
        if (std::hypot(x, y - 0.24f) < 0.06f)
            c = beast_rgb(40, 26, 18);
        return true;
    });
}

// The lair: a dusk sky over rolling grass, a fence along the far edge.
Image backdrop() {
    Image img(360, 520);
    for (int py = 0; py < img.height(); ++py)
        for (int px = 0; px < img.width(); ++px) {
            const float x = float(px) / float(img.width()), y = float(py) / float(img.height());
            // The horizon waves between 0.51 and 0.59 of the height; sky, grass and fence all
            // measure from it, so the fence follows the hills.
            const float hill = 0.55f + 0.04f * std::sin(x * 7.0f);
            Color c;
            if (y < hill)
                c = Color(0.22f + 0.3f * y, 0.2f + 0.25f * y, 0.32f, 1);
            else
                c = Color(0.2f + 0.1f * (y - hill), 0.36f + 0.12f * (1 - y), 0.16f, 1);
            // Posts are 3 pixels wide every 24, and the second test adds a thin rail 0.04 above
            // the ground. Both end at the horizon, so no fence is drawn on the grass.
            if (y > hill - 0.06f && y < hill && (px % 24 < 3 || std::fabs(y - (hill - 0.04f)) < 0.004f))
                c = beast_rgb(96, 64, 36);
            img.set_pixel(px, py, c);
        }
    return img;
}

// Returning false leaves the colour untouched. The dark hole is tested on the body's own centre,
// so it stays in the middle if both are moved together.
bool whistle(float x, float y, Color &c) {
    const bool body = std::hypot(x + 0.2f, y) < 0.42f;
    const bool pipe = x > -0.1f && x < 0.85f && std::fabs(y + 0.22f) < 0.16f;
    if (!body && !pipe)
        return false;
    c = std::hypot(x + 0.2f, y) < 0.14f ? beast_rgb(60, 40, 24) : beast_rgb(214, 186, 120);
    return true;
}

bool token(float x, float y, Color &c) {
    const float r = std::hypot(x, y);
    if (r > 0.86f)
        return false;
    c = r > 0.72f ? beast_rgb(150, 96, 40) : beast_rgb(226, 170, 72);
    // A paw print.
    if (std::hypot(x / 0.3f, (y - 0.15f) / 0.24f) < 1 || std::hypot(std::fabs(x) - 0.2f, y + 0.25f) < 0.1f ||
        std::hypot(x, y + 0.38f) < 0.1f)
        c = beast_rgb(110, 64, 28);
    return true;
}

bool saddle(float x, float y, Color &c) {
    // The lower bound on y cuts the ellipse flat along its top. Where strap and seat overlap, the
    // strap's colour wins.
    const bool seat = std::hypot(x / 0.8f, (y + 0.05f) / 0.4f) < 1 && y > -0.3f;
    const bool strap = std::fabs(x) < 0.08f && y > 0 && y < 0.8f;
    if (!seat && !strap)
        return false;
    c = strap ? beast_rgb(70, 44, 24) : beast_rgb(150, 84, 40);
    return true;
}

bool bag(float x, float y, Color &c) {
    const bool sack = std::hypot(x / 0.7f, (y - 0.2f) / 0.62f) < 1;
    // The neck reaches down to -0.4 and the sack up to -0.42, so the two touch without a gap.
    const bool neck = std::fabs(x) < 0.22f && y > -0.72f && y < -0.4f;
    if (!sack && !neck)
        return false;
    c = neck ? beast_rgb(120, 80, 40) : beast_rgb(188, 140, 84);
    if (std::hypot(x - 0.1f, y - 0.25f) < 0.16f)
        c = beast_rgb(200, 60, 60);
    return true;
}

Image fruit(Color tone) {
    return artgen_files::covered(96, 96, [tone](float x, float y, Color &c) {
        const bool body = std::hypot(x, y - 0.1f) < 0.7f;
        const bool leaf = std::hypot((x - 0.18f) / 0.22f, (y + 0.68f) / 0.1f) < 1;
        if (!body && !leaf)
            return false;
        // The leaf is tested first and lies over the fruit; the white highlight comes next, and
        // the rest takes the fruit's tone.
        c = leaf                                       ? beast_rgb(90, 160, 70)
            : std::hypot(x + 0.25f, y + 0.15f) < 0.16f ? Color(1, 1, 1, 1)
                                                       : tone;
        return true;
    });
}

} // namespace

int write(const std::string &source, const std::string &root) {
    struct Picture {
        const char *name;
        bool (*shape)(float, float, Color &);
    };
    for (const Picture &p : {Picture{"whistle.png", whistle}, Picture{"beast_token.png", token},
                             Picture{"saddle.png", saddle}, Picture{"fruit_bag.png", bag}}) {
        const std::string path = std::string(DIR) + p.name;
        if (!keep(root, path) && !artgen_files::save(root, path, artgen_files::covered(96, 96, p.shape)))
            return 1;
    }
    const std::pair<const char *, Color> fruits[] = {{"bubble_fruit.png", beast_rgb(110, 190, 230)},
                                                     {"heart_fruit.png", beast_rgb(220, 70, 96)},
                                                     {"star_fruit.png", beast_rgb(240, 204, 70)}};
    for (const auto &[name, tone] : fruits) {
        const std::string path = std::string(DIR) + name;
        if (!keep(root, path) && !artgen_files::save(root, path, fruit(tone)))
            return 1;
    }
    const std::string lair = std::string(DIR) + "lair_backdrop.png";
    if (!keep(root, lair) && !artgen_files::save(root, lair, backdrop()))
        return 1;
    RealFileSystem data(source);
    const std::optional<std::string> text = data.read_text("progression/beasts_v1.json");
    json::Parsed parsed = text ? json::parse_object(*text) : json::Parsed{};
    // Without a readable document the fixed pictures are done and no icons are drawn, which still
    // counts as success.
    if (!text || !parsed.ok() || !parsed.value.is_object())
        return 0;
    for (const Value &v : json::list(parsed.value.get_object(), "beasts")) {
        const Dict *row = v.if_object();
        const int64_t index = row ? json::whole(*row, "index") : 0;
        // Also skips entries that are not objects, since their index is 0, so the row can be
        // dereferenced below. The index names the file, and a repeated one finds the first row's
        // icon and keeps it.
        if (index <= 0)
            continue;
        const std::string path = std::string(DIR) + fill("icons/beast_%d.png", {index});
        if (!keep(root, path) &&
            !artgen_files::save(root, path, beast_icon(kind_tone(json::text(*row, "kind")), index)))
            return 1;
    }
    return 0;
}

} // namespace artgen_beasts
