/*
 * Paints the legacy hall picture and one casket icon per relic id, computing every pixel from its
 * coordinates. `write` saves and stamps the hall first, then reads the relic rules, draws an icon
 * for each plain id and stamps that folder with the number drawn. The first failed save or stamp
 * ends the run with 1, leaving the files already written in place.
 */
#include "artgen_legacy.h"

#include "base/files.h"
#include "base/json.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace artgen_legacy {

namespace {

constexpr Color HALL_DARK = Color::bytes(0x14, 0x10, 0x0d);
constexpr Color HALL_STONE = Color::bytes(0x33, 0x2a, 0x22);
constexpr Color HALL_RIM = Color::bytes(0xc0, 0x8a, 0x3e);
constexpr Color HALL_GLOW = Color::bytes(0xec, 0xb8, 0x5e);

// Clamps `t` first, because callers pass values past the ends: in `hall_scene` the wall gradient
// reaches 149/120 on the last row. The result is fully opaque whatever alpha came in.
Color hall_mix(Color a, Color b, float t) {
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f);
}

Color relic_tint(std::string_view effect) {
    if (effect == "attack_percent")
        return Color::bytes(0xd0, 0x5a, 0x3a);
    if (effect == "health_percent")
        return Color::bytes(0x6f, 0xb8, 0x5a);
    if (effect == "crit_multiplier")
        return Color::bytes(0xb0, 0x7a, 0xe0);
    return Color::bytes(0x9a, 0x8f, 0x7a);
}

// An id becomes a file name, so only lower-case letters, digits and underscores pass: "ember_2" is
// accepted, while "../x" and "a.b" are not. Empty is refused as well, since it would name a file
// ".png".
bool relic_plain_id(std::string_view id) {
    if (id.empty())
        return false;
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// The folder must exist already. A failed open leaves the stream in a failed state and the output
// then does nothing, so the one check after writing covers both cases.
bool stamp_folder(const std::filesystem::path &dir, int count) {
    std::ofstream stamp(dir / ".artgen");
    stamp << count << "\n";
    if (!stamp)
        std::fprintf(stderr, "artgen: cannot write the stamp in %s\n", dir.string().c_str());
    return bool(stamp);
}

} // namespace

Image relic_icon(std::string_view effect) {
    const Color tint = relic_tint(effect);
    Image img(RELIC_ICON, RELIC_ICON, Color(0, 0, 0, 0));
    for (int y = 0; y < RELIC_ICON; ++y)
        for (int x = 0; x < RELIC_ICON; ++x) {
            // 31.5 lies between the two middle columns of the 64, which makes the casket
            // symmetric. The lid's half-width grows from 8 at row 10 to 24.9 at row 23, just over
            // the body's 24, so the two meet without a step inwards.
            const float dx = std::fabs(float(x) - 31.5f);
            // A casket with a peaked lid and a gem in its front.
            const bool lid = y >= 10 && y < 24 && dx < 8.0f + float(y - 10) * 1.3f;
            const bool body = y >= 24 && y < 54 && dx < 24.0f;
            const bool band = body && (y < 28 || y >= 50);
            const bool gem = std::hypot(float(x) - 31.5f, float(y) - 38.0f) < 6.0f;
            // Order decides what shows: the gem lies wholly inside the body and has to be tested
            // first, and the gold edges come before the tinted fill.
            if (gem)
                img.set_pixel(x, y, Color::bytes(0xf6, 0xe2, 0xa0));
            else if (band || (lid && y < 13))
                img.set_pixel(x, y, HALL_RIM);
            else if (lid || body)
                img.set_pixel(x, y, hall_mix(tint, HALL_DARK, float(y - 10) / 60.0f));
        }
    return img;
}

Image hall_scene() {
    Image img(HALL_W, HALL_H, HALL_DARK);
    const int floor_top = HALL_H - 30;
    for (int y = 0; y < HALL_H; ++y)
        for (int x = 0; x < HALL_W; ++x) {
            Color c = hall_mix(HALL_DARK, HALL_STONE, float(y) / float(floor_top));
            // Three arches, each an opening with a rim, lit from the floor.
            const int arch = x * 3 / HALL_W;
            // For 480 pixels the centres fall at 80, 240 and 400 and `half` is 51.2, so `dx` runs
            // from -1 to 1 across one opening.
            const float cx = (float(arch) + 0.5f) * float(HALL_W) / 3.0f;
            const float half = float(HALL_W) / 3.0f * 0.32f;
            const float dx = (float(x) - cx) / half;
            // The opening starts at row 28 in the middle of an arch and at row 68 at its sides.
            // The `max` keeps the root real for columns beyond the opening, where `dx` exceeds 1.
            const float top = 28.0f + 40.0f * (1.0f - std::sqrt(std::max(0.0f, 1.0f - dx * dx)));
            const bool inside = std::fabs(dx) < 1.0f && float(y) > top && y < floor_top;
            const bool rim = std::fabs(dx) < 1.08f && !inside && float(y) > top - 4.0f && y < floor_top;
            // The glow rises from 0 at the arch's curve to 0.35 at the floor. The divisor is at
            // least 52, as `top` is at most 68 and the floor starts at 120.
            if (inside)
                c = hall_mix(HALL_DARK, HALL_GLOW, 0.35f * float(y - top) / float(floor_top - top));
            else if (rim)
                c = HALL_RIM;
            if (y >= floor_top)
                c = hall_mix(HALL_RIM, HALL_DARK, float(y - floor_top) / 30.0f);
            img.set_pixel(x, y, c);
        }
    return img;
}

int write(const std::string &source, const std::string &root) {
    const std::filesystem::path dir = std::filesystem::path(root) / DIR;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string path = (dir / "legacy_hall_scene.png").string();
    if (!hall_scene().save_png(path)) {
        std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
        return 1;
    }
    if (!stamp_folder(dir, 1))
        return 1;

    RealFileSystem files(source);
    const auto text = files.read_text("economy/economy_balance_v2.json");
    const json::Parsed doc = text ? json::parse_object(*text) : json::Parsed{};
    // Without a readable rules file this is an empty Dict, so no ids are found and the relic
    // folder is stamped with 0.
    const Dict &relic = doc.ok() ? json::rec(doc.value.get_object(), "relic") : Dict{};
    const std::filesystem::path relics = std::filesystem::path(root) / RELIC_DIR;
    std::filesystem::create_directories(relics, ec);
    int drawn = 0;
    for (const Value &v : json::list(relic, "ids")) {
        // An entry that is no string turns into an empty id, which the check below skips.
        const std::string id = v.is_string() ? std::string(v.get_string()) : "";
        // Ids name files: only plain ones are drawn.
        if (!relic_plain_id(id))
            continue;
        const std::string effect = json::text(json::rec(json::rec(relic, "defs"), id), "effect");
        const std::string at = (relics / (id + ".png")).string();
        if (!relic_icon(effect).save_png(at)) {
            std::fprintf(stderr, "artgen: cannot write %s\n", at.c_str());
            return 1;
        }
        // Counts saved icons, not listed ids: skipped entries are left out, and an id listed twice
        // is drawn and counted twice.
        ++drawn;
    }
    return stamp_folder(relics, drawn) ? 0 : 1;
}

} // namespace artgen_legacy
