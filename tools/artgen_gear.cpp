/*
 * Computes where the two heroes hold a weapon in each clip frame and paints the weapon, spell and
 * chest pictures, all from plain arithmetic. The entry point writes the pieces first and stamps
 * the folder only if they succeeded. The pose document is a pure function of the manifest, which
 * is read from the same root that is written to, so the manifest must be there first for poses to
 * come out. The grip points in that document and the pixels the weapons are drawn at describe the
 * same spots, so a change to one needs the other.
 */
#include "artgen_gear.h"

#include "base/files.h"
#include "engine/image.h"
#include "write_document.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace artgen_gear {

namespace {

// The procedural hero's hand, in figure units from its foot, and the figure's height.
constexpr double HAND_X = 14.0;
// Negative because y grows downward and the foot is the origin: the hand is 25 units above the
// ground.
constexpr double HAND_Y = -25.0;
constexpr double FIGURE_HEIGHT = 56.0;

struct Grip {
    // Added to HAND_Y, so a negative value raises the hand.
    double arm;   // figure units the hand moves down
    double angle; // radians the weapon turns forward
};

// The weapon images point up and forward at 45 degrees; the figures' own weapon stands upright.
constexpr double UPRIGHT = -0.785;

// How the hand carries the weapon in frame `f` of `count` of a clip: upright at rest, over the
// figure's own weapon, swung forward in an attack.
Grip grip_of(std::string_view clip, int f, int count) {
    // Runs from 0 on the first frame to 1 on the last; a clip of one frame stays at 0 instead of
    // dividing by zero.
    const double t = count > 1 ? double(f) / double(count - 1) : 0.0;
    if (clip == "attack") {
        // Wound up, then swung through.
        constexpr Grip SWING[] = {{-4.0, -0.7}, {-2.0, -0.2}, {4.0, 1.1}, {3.0, 1.5}};
        // Frames past the fourth hold the last pose. Frame 0 gives -0.785 - 0.7 = -1.485, tilted
        // back; frame 2 gives -0.785 + 1.1 = 0.315, well forward.
        const Grip g = SWING[std::min(f, 3)];
        return {g.arm, UPRIGHT + g.angle};
    }
    // The hand drops one unit on odd frames, while the sway makes one full sine turn over the
    // clip, so the last frame ends at about the angle of the first.
    if (clip == "move")
        return {f % 2 ? 1.0 : 0.0, UPRIGHT + 0.1 + 0.08 * std::sin(t * 6.283)};
    if (clip == "cast")
        return {-3.0, UPRIGHT - 0.35};
    if (clip == "hurt")
        return {2.0, UPRIGHT + 0.4};
    // Sinks and tips over in proportion to t, reaching 6 units and 1.5 radians on the last frame.
    // A single-frame death stays in the upright pose.
    if (clip == "death")
        return {6.0 * t, UPRIGHT + 1.5 * t};
    // Idle and clip names without a case above land here.
    return {f % 2 ? 0.5 : 0.0, UPRIGHT};
}

// Elements after the second are ignored; a short list or a non-number gives nullopt, so the caller
// picks the fallback.
std::optional<std::pair<double, double>> pair_of(const Dict &d, std::string_view key) {
    const List &p = json::list(d, key);
    if (p.size() < 2 || !json::number_of(p[0]) || !json::number_of(p[1]))
        return std::nullopt;
    return std::pair{*json::number_of(p[0]), *json::number_of(p[1])};
}

// Tenths of a pixel keep the document short: 38.04 is written as 38.
List point(double x, double y) {
    return List{std::round(x * 10.0) / 10.0, std::round(y * 10.0) / 10.0};
}

// A thick line of `width` pixels.
void line(Image &img, double x0, double y0, double x1, double y1, double width, Color c) {
    // Two stamps per pixel of the longer axis leave no gaps: from (10, 26) to (21, 3) the longer
    // side is 23, giving 47 steps. The added 1 keeps the divisor above zero when both ends
    // coincide.
    const int steps = int(std::ceil(std::max(std::abs(x1 - x0), std::abs(y1 - y0)) * 2.0)) + 1;
    const int r = int(std::floor(width / 2.0));
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        const int x = int(std::lround(x0 + (x1 - x0) * t)), y = int(std::lround(y0 + (y1 - y0) * t));
        // The square's side comes out as the whole width: width 1 gives r = 0 and side 1, width 2
        // gives r = 1 and side 2, width 3 gives r = 1 and side 3.
        img.fill_rect(Rect2i{x - r, y - r, std::max(1, 2 * r + (int(width) % 2 ? 1 : 0)),
                             std::max(1, 2 * r + (int(width) % 2 ? 1 : 0))},
                      c);
    }
}

void disc(Image &img, double cx, double cy, double radius, Color c) {
    // The box is one pixel wider on each side because int() truncates; the test on pixel centres
    // decides what is filled.
    for (int y = int(cy - radius) - 1; y <= int(cy + radius) + 1; ++y)
        for (int x = int(cx - radius) - 1; x <= int(cx + radius) + 1; ++x)
            if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= radius * radius)
                img.set_pixel(x, y, c);
}

constexpr Color STEEL = Color::bytes(0xc9, 0xcd, 0xd2);
constexpr Color STEEL_DARK = Color::bytes(0x6f, 0x75, 0x7c);
constexpr Color WOOD = Color::bytes(0x6b, 0x4a, 0x2e);
constexpr Color BRASS = Color::bytes(0xc8, 0x9b, 0x45);

// Each family in a 32-pixel square, held at its grip (the point the attachments document names),
// pointing up and forward.
Image weapon(std::string_view family) {
    Image img(32, 32);
    // Later strokes cover earlier ones. Each handle has to run through or beside the family's grip
    // point in attachments(), or the weapon will seem to float off the hand.
    if (family == "axe") {
        line(img, 10, 26, 21, 3, 2, WOOD);
        // Eight thin strokes, each lower and shorter than the last, fill the axe head: the first
        // runs from (18, 2) to (27, 6), the eighth from (20.8, 9) to (24.9, 10.2).
        for (int i = 0; i < 8; ++i)
            line(img, 18 + i * 0.4, 2 + i, 27 - i * 0.3, 6 + i * 0.6, 1, STEEL);
        line(img, 18, 3, 18, 10, 1, STEEL_DARK);
    } else if (family == "staff") {
        line(img, 5, 31, 24, 4, 2, WOOD);
        disc(img, 25.5, 3.5, 3.2, Color::bytes(0x8f, 0x6b, 0xd8));
        disc(img, 25, 3, 1.2, Color::bytes(0xe6, 0xdc, 0xff));
    } else if (family == "dagger") {
        line(img, 8, 25, 17, 14, 2, STEEL);
        line(img, 5, 22, 11, 28, 1, BRASS);
        line(img, 7, 27, 5, 29, 2, WOOD);
    } else {
        // The sword has no test of its own, so an unknown family is drawn as a sword too.
        line(img, 9, 24, 27, 5, 2, STEEL);
        line(img, 10, 23, 26, 6, 1, STEEL_DARK);
        line(img, 4, 20, 13, 29, 1, BRASS);
        line(img, 7, 27, 4, 30, 2, WOOD);
    }
    return img;
}

// Indexed by sheet row, so it needs an entry for each row that spells() draws.
constexpr Color SPELL_COLOURS[] = {Color::bytes(0xe8, 0x8a, 0x3a), Color::bytes(0x8f, 0xd4, 0xea),
                                   Color::bytes(0xf0, 0xd2, 0x6a), Color::bytes(0xb0, 0xb0, 0xb0),
                                   Color::bytes(0xa8, 0x70, 0xe0), Color::bytes(0x7c, 0xc0, 0x5a),
                                   Color::bytes(0x4c, 0xa8, 0xa0), Color::bytes(0xd8, 0xcf, 0xb0)};

// One row per skill, four frames of a glow that swells and thins, 64 by 64 each.
Image spells() {
    Image sheet(64 * 4, 64 * 8);
    for (int row = 0; row < 8; ++row)
        for (int f = 0; f < 4; ++f) {
            const Color c = SPELL_COLOURS[row];
            // Opacity falls 1, 0.8, 0.6, 0.4 while the stops move outward. In the last frame they
            // sit at 0, 0.70 and 0.91, still in rising order and inside the edge, so the glow does
            // not touch the next cell.
            const float a = 1.0f - 0.2f * float(f);
            const Image glow = Image::radial_gradient(64, {{0.0f, c.lightened(0.5f).with_alpha(a)},
                                                           {0.25f + 0.15f * float(f), c.with_alpha(0.8f * a)},
                                                           {0.55f + 0.12f * float(f), c.with_alpha(0.0f)}});
            sheet.blit(glow, Rect2i{0, 0, 64, 64}, Vec2i{64 * f, 64 * row});
        }
    return sheet;
}

// The chest from closed to open, four 64 by 80 frames, its foot 88.5 % down each frame.
Image mimic() {
    Image sheet(64 * 4, 80);
    const Color body = Color::bytes(0x64, 0x44, 0x2a), band = Color::bytes(0x8a, 0x8f, 0x8c);
    for (int f = 0; f < 4; ++f) {
        // 88.5 % of 80 is 70.8, rounded to row 71.
        const int x = 64 * f, foot = 71;
        sheet.fill_rect(Rect2i{x + 10, foot - 26, 44, 26}, body);
        sheet.fill_rect(Rect2i{x + 18, foot - 26, 4, 26}, band);
        sheet.fill_rect(Rect2i{x + 42, foot - 26, 4, 26}, band);
        // The lid rises 0, 7, 14, then 21 pixels; at its highest its top is row 71 - 36 - 21 = 14,
        // still inside the frame.
        const int lift = 7 * f;
        sheet.fill_rect(Rect2i{x + 10, foot - 36 - lift, 44, 10}, body.lightened(0.15f));
        // The glow stands on the chest's rim and fills about the lower half of the gap under the
        // lid. The closed frame has no gap and so no glow.
        if (f > 0)
            sheet.fill_rect(Rect2i{x + 14, foot - 27 - lift / 2, 36, lift / 2 + 1},
                            Color::bytes(0xf2, 0xc8, 0x5a, 200));
        sheet.fill_rect(Rect2i{x + 29, foot - 22, 6, 6}, Color::bytes(0xe8, 0x9b, 0x4a));
    }
    return sheet;
}

} // namespace

// Walks each body's clips and asks grip_of for every frame, then scales the result to the body's
// measured height. A body that is absent or not an object is left out, while the weapon grips are
// written regardless.
Dict attachments(const Dict &manifest) {
    Dict bodies;
    const Dict &actors = json::rec(manifest, "actors");
    for (const char *body : {"arel", "ira"}) {
        const Value *v = actors.if_contains(body);
        if (!v || !v->is_object())
            continue;
        const Dict &entry = v->get_object();
        const auto [px, py] = pair_of(entry, "pivot").value_or(std::pair{24.0, 58.0});
        // Cell pixels per figure unit, from the standing frame's height when the manifest measured it.
        double scale = 1.0;
        const Dict &idle = json::rec(json::rec(entry, "animations"), "idle");
        const List &frames = json::list(idle, "frames");
        if (!frames.empty() && frames[0].is_object()) {
            const List &b = json::list(frames[0].get_object(), "alpha_bounds");
            // The second bound is taken as the figure's top row: with the pivot at 58 and the top
            // at 2, 56 / 56 gives scale 1; a top at 30 gives 0.5. The floor of 0.25 stops a top
            // near or below the pivot from collapsing or flipping the pose.
            if (b.size() == 4 && json::number_of(b[1]))
                scale = std::max(0.25, (py - *json::number_of(b[1])) / FIGURE_HEIGHT);
        }
        // Poses are in hero-cell pixels measured from the foot point (24, 58).
        const double fx = 24.0 - px, fy = 58.0 - py;
        Dict clips;
        for (const auto &[name, clip] : json::rec(entry, "animations")) {
            if (!clip.is_object())
                continue;
            // Clamped before narrowing to int: a zero or negative count still yields one pose, and
            // a huge one cannot swell the document.
            const int count = int(std::clamp<int64_t>(json::whole(clip.get_object(), "count", 1), 1, 64));
            List poses;
            for (int f = 0; f < count; ++f) {
                const Grip g = grip_of(name, f, count);
                const double hx = px + HAND_X * scale + fx, hy = py + (HAND_Y + g.arm) * scale + fy;
                // Only grip and angle change from frame to frame; torso and shoulder stay fixed
                // for a body, at (26, 28) and (30, 20) when the scale is 1.
                poses.push_back(Dict{{"grip", point(hx, hy)},
                                     {"torso", point(px + 2.0 * scale + fx, py - 30.0 * scale + fy)},
                                     {"shoulder", point(px + 6.0 * scale + fx, py - 38.0 * scale + fy)},
                                     {"angle", std::round(g.angle * 1000.0) / 1000.0}});
            }
            clips[name] = std::move(poses);
        }
        bodies[body] = std::move(clips);
    }
    // Pixels inside the 32-pixel pictures that weapon() draws, independent of the manifest.
    Dict weapons{{"sword", Dict{{"grip", point(8, 25)}}},
                 {"axe", Dict{{"grip", point(10, 25)}}},
                 {"staff", Dict{{"grip", point(8, 26)}}},
                 {"dagger", Dict{{"grip", point(8, 25)}}}};
    return Dict{{"actors", std::move(bodies)}, {"weapons", std::move(weapons)}};
}

std::string write(const std::string &root) {
    RealFileSystem files(root);
    const auto text = files.read_text("assets/presentation/manifest.json");
    const json::Parsed manifest = text ? json::parse_object(*text) : json::Parsed{};
    // A missing or unreadable manifest is not a failure: the document is written with no actors
    // and the pictures still follow.
    const Dict doc = manifest.ok() ? attachments(manifest.value.get_object()) : attachments(Dict{});
    namespace fs = std::filesystem;
    // The directory error is dropped on purpose of flow: if the folder could not be made, save_png
    // fails and names the path.
    auto save = [&](const char *path, const Image &img) -> std::string {
        std::error_code ec;
        fs::create_directories((fs::path(root) / path).parent_path(), ec);
        return img.save_png((fs::path(root) / path).string()) ? "" : std::string("cannot write ") + path;
    };
    std::error_code ec;
    fs::create_directories(fs::path(root) / "assets/presentation/actors", ec);
    if (!write_document(files, ATTACHMENTS, doc))
        return std::string("cannot write ") + ATTACHMENTS;
    // The first failure ends the run; pieces written before it stay on disk.
    for (const auto &[family, path] : WEAPONS)
        if (std::string failed = save(path, weapon(family)); !failed.empty())
            return failed;
    for (const auto &[path, img] : {std::pair{SPELLS, spells()}, std::pair{MIMIC, mimic()}})
        if (std::string failed = save(path, img); !failed.empty())
            return failed;
    return "";
}

int run(const std::string &root) {
    if (std::string failed = write(root); !failed.empty()) {
        std::fprintf(stderr, "artgen: %s\n", failed.c_str());
        return 1;
    }
    // Reached only after every piece was written, so a failed run does not touch a stamp left by
    // an earlier one.
    RealFileSystem files(root);
    if (FileResult stamped = files.write_text(STAMP, "gear\n"); !stamped) {
        std::fprintf(stderr, "artgen: %s\n", stamped.error.c_str());
        return 1;
    }
    return 0;
}

} // namespace artgen_gear
