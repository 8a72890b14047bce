/*
 * Paints the boss warning art pixel by pixel and saves it as PNG files, with a JSON frame list
 * beside each sheet. Control goes from run, which reads the bosses document, through pattern_ids,
 * which picks the usable ids, to write, which draws and saves. The painters keep no state: each
 * returns a fresh image and works from the colours and sizes of the header. A hash of the id picks
 * the hue, so the icon and the burst of one pattern match. The first failure comes back as a
 * message and ends the work, and the stamp goes down last.
 */
#include "artgen_boss_fx.h"

#include "base/files.h"
#include "base/json.h"
#include "engine/image.h"
#include "presentation/boss_knockback_fx.h"
#include "presentation/boss_skill_fx.h"
#include "write_document.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

namespace artgen_boss_fx {

namespace {

namespace fs = std::filesystem;

Color mixed(Color a, Color b, float t) {
    // The clamp matters: burst_sheet passes d / width, which goes well past 1 inside the core, and
    // such a pixel must come out as plain b.
    return a.blended(b, std::clamp(t, 0.0f, 1.0f));
}

// A rounded plate: the dark fill inside a red rim, transparent outside the corners.
Image balloon_body() {
    constexpr int S = 48, R = 10, RIM = 3;
    Image img(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            // Each pixel is measured from the nearest point of the inner square 10..37, so only
            // the corners are rounded. Pixel (0, 0) lies 14.1 from (10, 10) and stays clear; (0,
            // 24) lies exactly 10 away and is rim; (3, 24) is fill.
            const float cx = float(std::clamp(x, R, S - 1 - R)), cy = float(std::clamp(y, R, S - 1 - R));
            const float d = std::hypot(float(x) - cx, float(y) - cy);
            const float edge = float(std::min({x, y, S - 1 - x, S - 1 - y}));
            if (d > float(R))
                continue;
            const bool rim = d > float(R - RIM) || edge < float(RIM);
            img.set_pixel(x, y, rim ? BALLOON_RIM : BALLOON_FILL);
        }
    return img;
}

// A triangle pointing down, rimmed on its two lower sides.
Image balloon_tail() {
    constexpr int W = 52, H = 37;
    Image img(W, H);
    for (int y = 0; y < H; ++y) {
        const float t = float(y) / float(H - 1);
        // The shares 0.42 and 0.58 add up to 1, so both sides meet in a point at x = 21.84 on the
        // last row. Change one and the other must follow, or the tip opens or closes early. The
        // top row gets no rim of its own.
        const float left = t * float(W) * 0.42f, right = float(W) - t * float(W) * 0.58f;
        for (int x = 0; x < W; ++x) {
            const float fx = float(x) + 0.5f;
            if (fx < left || fx > right)
                continue;
            const bool rim = fx - left < 3.0f || right - fx < 3.0f || y >= H - 2;
            img.set_pixel(x, y, rim ? BALLOON_RIM : BALLOON_FILL);
        }
    }
    return img;
}

// Red at the edges fading to nothing over the vignette's border, clear inside; drawn additively over
// the arena.
Image edge_vignette() {
    constexpr int S = 96;
    const float border = boss_skill_fx::VIGNETTE_EDGE;
    Image img(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            // The distance to the nearest side gives square contours. Alpha is 1 on the outermost
            // pixels, about 0.33 halfway through the border (0.5 to the power 1.6) and 0 from the
            // border inward. The border divides here, so it must stay above 0.
            const float edge = float(std::min({x, y, S - 1 - x, S - 1 - y}));
            const float a = std::pow(std::clamp(1.0f - edge / border, 0.0f, 1.0f), 1.6f);
            // Premultiplied, so an additive pass that ignores alpha still leaves the middle alone.
            img.set_pixel(x, y, Color(VIGNETTE.r * a, VIGNETTE.g * a, VIGNETTE.b * a, a));
        }
    return img;
}

// A yellow triangle with a dark bar and dot.
Image warning_glyph() {
    constexpr int S = 48;
    Image img(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const float u = (float(x) + 0.5f) / S, v = (float(y) + 0.5f) / S;
            // Half the triangle's width at this height: 0 at the apex (v = 0.08), 0.21 at v = 0.5
            // and 0.42 at the base. The rim is whatever lies within 0.06 of that limit, plus the
            // strip below v = 0.86.
            const float half = (v - 0.08f) * 0.5f;
            if (v < 0.08f || v > 0.92f || std::abs(u - 0.5f) > half)
                continue;
            // Bar and dot are tested before the rim when the colour is chosen, so the mark stays
            // whole where the two would touch.
            const bool inner =
                std::abs(u - 0.5f) < 0.06f && ((v > 0.36f && v < 0.68f) || (v > 0.74f && v < 0.84f));
            const bool rim = std::abs(u - 0.5f) > half - 0.06f || v > 0.86f;
            img.set_pixel(x, y, inner ? Color::bytes(0x30, 0x14, 0x0c) : rim ? BALLOON_RIM : GLYPH);
        }
    return img;
}

// A bone-white skull: the colour multiplier of a pip makes it an ember or ash.
Image skull() {
    constexpr int S = 32;
    Image img(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const float u = (float(x) + 0.5f) / S - 0.5f, v = (float(y) + 0.5f) / S - 0.5f;
            const bool head = std::hypot(u, v + 0.08f) < 0.36f;
            const bool jaw = std::abs(u) < 0.2f && v > 0.1f && v < 0.42f;
            if (!head && !jaw)
                continue;
            // Taking the absolute value of u mirrors one eye socket onto both sides.
            const bool eye = std::hypot(std::abs(u) - 0.14f, v + 0.02f) < 0.09f;
            // Dark stripes 0.05 wide, every second one. Inside the jaw u is above -0.2, so the
            // stripe number runs from 0 to 7 and the remainder is never negative.
            const bool tooth = jaw && v > 0.3f && int(std::floor((u + 0.2f) * 20.0f)) % 2 == 0;
            img.set_pixel(x, y, eye || tooth ? Color::bytes(0x20, 0x16, 0x14) : SKULL);
        }
    return img;
}

// A small number from an id, so each pattern gets its own hue and shape.
uint32_t id_hash(std::string_view id) {
    // The FNV-1a steps, wrapping at 32 bits. The value must be the same in every run and on every
    // platform, because it decides how a pattern looks; std::hash gives no such promise. The cast
    // to uint8_t keeps characters above 127 from being sign-extended where char is signed.
    uint32_t h = 2166136261u;
    for (char c : id)
        h = (h ^ uint8_t(c)) * 16777619u;
    return h;
}

Color hue(uint32_t h) {
    // Six hues for any number of ids, so two patterns can share one. Adding or reordering entries
    // recolours existing patterns, icon and burst alike.
    static constexpr Color HUES[] = {Color::bytes(0xd8, 0x48, 0x30), Color::bytes(0x9a, 0x4c, 0xd0),
                                     Color::bytes(0x3c, 0x8c, 0xd8), Color::bytes(0x4c, 0xb0, 0x6c),
                                     Color::bytes(0xd8, 0xa0, 0x30), Color::bytes(0xc0, 0x3c, 0x78)};
    return HUES[h % std::size(HUES)];
}

// A framed square with a star of `points` rays in the pattern's hue.
Image pattern_icon(std::string_view id) {
    constexpr int S = 64;
    const uint32_t h = id_hash(id);
    const Color base = hue(h);
    // Three to six rays. They come from higher bits than the bare remainder used for the hue, so
    // patterns of one hue can still differ in shape.
    const int points = 3 + int((h >> 8) % 4);
    Image img(S, S);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            const float u = (float(x) + 0.5f) / S - 0.5f, v = (float(y) + 0.5f) / S - 0.5f;
            const bool frame = std::max(std::abs(u), std::abs(v)) > 0.44f;
            const float r = std::hypot(u, v), a = std::atan2(v, u);
            // The cosine of half the angle times `points` peaks in size `points` times around the
            // circle, and it has the same size at both ends of atan2's range, so no seam shows on
            // the left. The cube narrows the rays: the star's edge runs from 0.18 between them to
            // 0.34 at their tips.
            const float ray =
                0.18f + 0.16f * float(std::pow(std::abs(std::cos(a * float(points) / 2.0f)), 3.0));
            Color c = mixed(base, BLACK, 0.55f + 0.5f * r);
            if (r < ray)
                c = mixed(Color(1, 0.95f, 0.85f), base, r / ray);
            img.set_pixel(x, y, frame ? BALLOON_RIM : c);
        }
    return img;
}

// Frames side by side of a ring that grows and fades, standing on the cell's lower edge.
Image burst_sheet(Color base, int cell, int frames) {
    Image img(cell * frames, cell);
    for (int f = 0; f < frames; ++f) {
        // Counting from f + 1 avoids an empty first frame. With five frames t goes from 0.2 to 1:
        // the radius grows from 0.188 to 0.46, the ring narrows from 0.11 to 0.07, and the overall
        // strength falls from 0.88 to 0.4.
        const float t = float(f + 1) / float(frames);
        const float radius = 0.12f + 0.34f * t, width = 0.07f + 0.05f * (1.0f - t);
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                const float u = (float(x) + 0.5f) / float(cell) - 0.5f,
                            v = (float(y) + 0.5f) / float(cell) - 0.5f;
                const float d = std::abs(std::hypot(u, v) - radius);
                // A filled centre in the early frames; its strength reaches 0 in the last one,
                // leaving only the ring.
                const float core = std::hypot(u, v) < radius * 0.5f ? 0.6f * (1.0f - t) : 0.0f;
                const float a = std::max(std::clamp(1.0f - d / width, 0.0f, 1.0f), core) * (1.0f - 0.6f * t);
                if (a > 0.02f)
                    img.set_pixel(f * cell + x, y,
                                  mixed(Color(1, 0.96f, 0.8f), base, d / width).with_alpha(a));
            }
    }
    return img;
}

// Puffs of grey dust that spread and thin out, low in the cell.
Image dust_sheet() {
    Image img(DUST_CELL_W * DUST_FRAMES, DUST_CELL_H);
    for (int f = 0; f < DUST_FRAMES; ++f) {
        const float t = float(f + 1) / float(DUST_FRAMES);
        for (int y = 0; y < DUST_CELL_H; ++y)
            for (int x = 0; x < DUST_CELL_W; ++x) {
                const float u = (float(x) + 0.5f) / DUST_CELL_W - 0.5f;
                const float v = (float(y) + 0.5f) / DUST_CELL_H - 0.8f;
                float a = 0.0f;
                for (float side : {-1.0f, 1.0f}) {
                    // Over the four frames the two puffs drift from 0.09 to 0.18 off the middle
                    // and grow from 0.135 to 0.24 in radius. The stronger of the two counts, so
                    // their overlap gets no denser.
                    const float cx = side * 0.12f * (0.5f + t), r = 0.1f + 0.14f * t;
                    a = std::max(a, 1.0f - std::hypot((u - cx) * 1.2f, v * 0.9f) / r);
                }
                a = std::clamp(a, 0.0f, 1.0f) * (1.0f - 0.7f * t);
                if (a > 0.02f)
                    img.set_pixel(f * DUST_CELL_W + x, y, Color::bytes(0xb4, 0xa8, 0x96).with_alpha(a));
            }
    }
    return img;
}

// The frame list must agree with how the sheet painters lay out their cells: one row, frame f
// starting at f * cell_w, so frame 2 of a 64 pixel burst is at x = 128. A ground row of 0 or less
// leaves out "meta" altogether, which the dust sheet relies on.
Dict frame_list(int cell_w, int cell_h, int frames, double duration, Vec2 pivot, double ground_row) {
    List rows;
    for (int f = 0; f < frames; ++f)
        rows.emplace_back(Dict{{"frame", Dict{{"x", f * cell_w}, {"y", 0}, {"w", cell_w}, {"h", cell_h}}},
                               {"pivot", Dict{{"x", pivot.x}, {"y", pivot.y}}},
                               {"duration", duration}});
    Dict doc{{"frames", rows}};
    if (ground_row > 0.0)
        doc["meta"] = Dict{{"ground_row", ground_row}};
    return doc;
}

} // namespace

// Entries of the wrong type are passed over, and an id used by several bosses is kept once, at its
// first place. Text that does not parse gives an empty list, just as a document without patterns
// does, so the caller cannot tell the two apart.
std::vector<std::string> pattern_ids(std::string_view bosses_text) {
    std::vector<std::string> out;
    const json::Parsed doc = json::parse_object(bosses_text);
    if (!doc.ok())
        return out;
    for (const Value &b : json::list(doc.value.get_object(), "bosses")) {
        const Dict *boss = b.if_object();
        if (!boss)
            continue;
        for (const Value &p : json::list(*boss, "patterns")) {
            const Dict *pattern = p.if_object();
            const std::string id = pattern ? json::text(*pattern, "id") : "";
            if (boss_skill_fx::valid_id(id) && std::find(out.begin(), out.end(), id) == out.end())
                out.push_back(id);
        }
    }
    return out;
}

// Ids become parts of file names here without another check, so pass ids that pattern_ids let
// through. Pictures already there are overwritten, and a failure leaves the earlier ones in place.
std::string write(const std::string &root, const std::vector<std::string> &patterns) {
    RealFileSystem files(root);
    auto save = [&](const std::string &path, const Image &img) -> std::string {
        std::error_code ec;
        // The error code is not looked at: when the folder cannot be made, save_png fails and that
        // is what gets reported.
        fs::create_directories((fs::path(root) / path).parent_path(), ec);
        return img.save_png((fs::path(root) / path).string()) ? "" : "cannot write " + path;
    };
    auto sheet = [&](const std::string &base, const Image &img, const Dict &frames) -> std::string {
        if (std::string failed = save(base + ".png", img); !failed.empty())
            return failed;
        return write_document(files, base + ".json", frames) ? "" : "cannot write " + base + ".json";
    };
    using namespace boss_skill_fx;
    // The list is built in full before the loop starts, so all five pictures are drawn before the
    // first is saved.
    for (const auto &[path, img] :
         {std::pair{BALLOON_BODY, balloon_body()}, std::pair{BALLOON_TAIL, balloon_tail()},
          std::pair{EDGE_VIGNETTE, edge_vignette()}, std::pair{WARNING_GLYPH, warning_glyph()},
          std::pair{PIP_SKULL, skull()}})
        if (std::string failed = save(path, img); !failed.empty())
            return failed;
    // Bursts stand on a row near the cell's foot.
    const double ground = BURST_CELL - 6.0;
    for (const std::string &id : patterns) {
        if (std::string failed = save(icon_path(id), pattern_icon(id)); !failed.empty())
            return failed;
        const Dict frames = frame_list(BURST_CELL, BURST_CELL, BURST_FRAMES, 80.0, {0.5f, 0.5f}, ground);
        if (std::string failed =
                sheet(sheet_path(id), burst_sheet(hue(id_hash(id)), BURST_CELL, BURST_FRAMES), frames);
            !failed.empty())
            return failed;
    }
    for (std::string_view element : ELEMENTS) {
        // The element's name is hashed like a pattern id, so its hue follows from the spelling in
        // ELEMENTS.
        const std::string base = std::string(COMPANION_STEM) + std::string(element);
        const Dict frames = frame_list(BURST_CELL, BURST_CELL, BURST_FRAMES, 70.0, {0.5f, 0.5f}, ground);
        if (std::string failed =
                sheet(base, burst_sheet(hue(id_hash(element)), BURST_CELL, BURST_FRAMES), frames);
            !failed.empty())
            return failed;
    }
    const Dict dust =
        frame_list(DUST_CELL_W, DUST_CELL_H, DUST_FRAMES, 70.0, boss_knockback_fx::DUST_PIVOT, 0.0);
    return sheet(boss_knockback_fx::DUST, dust_sheet(), dust);
}

int run(const std::string &source, const std::string &root) {
    RealFileSystem data(source);
    const std::optional<std::string> text = data.read_text(BOSSES);
    if (!text) {
        std::fprintf(stderr, "artgen: cannot read %s/%s\n", source.c_str(), BOSSES);
        return 1;
    }
    const std::vector<std::string> patterns = pattern_ids(*text);
    if (std::string failed = write(root, patterns); !failed.empty()) {
        std::fprintf(stderr, "artgen: %s\n", failed.c_str());
        return 1;
    }
    // The stamp comes last, holding the number of patterns. A run that failed earlier returns
    // before this and does not touch it.
    RealFileSystem files(root);
    if (FileResult stamped = files.write_text(STAMP, std::to_string(patterns.size()) + "\n"); !stamped) {
        std::fprintf(stderr, "artgen: %s\n", stamped.error.c_str());
        return 1;
    }
    return 0;
}

} // namespace artgen_boss_fx
