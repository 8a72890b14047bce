/*
 * Turns the effects document into sprite sheets, one cell per frame, and writes them as PNG files.
 * The sheet painters share one pattern: size the picture, find each frame's cell, layer discs,
 * rings and lines clipped to that cell, and put the tabs on last. write takes the elements, the
 * skill sheets, the buff auras, the steel hits and the contacts in turn and returns at the first
 * failure. It does not look for pictures already there, so a new run draws them all again. run
 * wraps it with reading the document before and stamping after.
 */
#include "artgen_skill_fx.h"

#include "base/files.h"
#include "engine/image.h"
#include "presentation/catalogue_skill_fx.h"
#include "presentation/elemental_contact_view.h"
#include "presentation/poison_contact_view.h"
#include "write_document.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace artgen_skill_fx {

namespace {

constexpr double TAU = 6.283185307179586;
constexpr Color TAB = Color::bytes(0xff, 0xff, 0xff, 0xc0);

struct Cells {
    int w = 64, h = 64, columns = 1, frames = 1;
};

// Holds a count between 1 and 64, so a 0 in the file becomes 1 and a 100 becomes 64. The lower
// bound matters because sheet_of and cell_rect divide by the column count. The clamp comes before
// the narrowing to int, so a huge number cannot wrap.
int whole(const Dict &d, std::string_view key, int def) {
    return int(std::clamp<int64_t>(json::whole(d, key, def), 1, 64));
}

// A cell list with fewer than two entries keeps the 64 by 64 default; given sides are held between
// 8 and 512 pixels.
Cells cells_of(const Dict &d) {
    Cells c;
    const List &cell = json::list(d, "cell");
    if (cell.size() >= 2) {
        c.w = std::clamp(int(json::whole(cell[0], 64)), 8, 512);
        c.h = std::clamp(int(json::whole(cell[1], 64)), 8, 512);
    }
    c.columns = whole(d, "columns", 1);
    c.frames = whole(d, "frames", 1);
    return c;
}

// Lays one colour over another with plain, not premultiplied, alpha, hence the division by the
// joint alpha. Two colours of alpha 0.5 give 0.75, with the upper one supplying two thirds of the
// result. When both are fully clear the early return avoids dividing by zero.
Color blend_over(Color under, Color over) {
    const float a = over.a + under.a * (1.0f - over.a);
    if (a <= 0.0f)
        return Color(0, 0, 0, 0);
    auto mix = [&](float o, float u) { return (o * over.a + u * under.a * (1.0f - over.a)) / a; };
    return Color(mix(over.r, under.r), mix(over.g, under.g), mix(over.b, under.b), a);
}

void paint(Image &img, int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height())
        return;
    img.set_pixel(x, y, blend_over(img.get_pixel(x, y), c));
}

// A soft disc clipped to one cell.
void disc(Image &img, const Rect2i &cell, double cx, double cy, double r, Color c) {
    for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
        for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
            // Without this clip a shape larger than its cell would show up in the neighbouring
            // frame. The painters rely on it and let bursts and spokes run past the edge.
            if (x < cell.x || y < cell.y || x >= cell.x + cell.w || y >= cell.y + cell.h)
                continue;
            // Distances are taken from the pixel's middle, hence the 0.5.
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // Opacity is full out to a fifth of the radius, 0.7 of the colour's own alpha halfway
            // out, and 0.2 at the rim.
            if (d <= r)
                paint(img, x, y, c.with_alpha(float(c.a * std::clamp(1.2 - d / r, 0.0, 1.0))));
        }
}

// A ring of `width` pixels (an ellipse when ry differs from rx).
void ring(Image &img, const Rect2i &cell, double cx, double cy, double rx, double ry, double width, Color c) {
    for (int y = cell.y; y < cell.y + cell.h; ++y)
        for (int x = cell.x; x < cell.x + cell.w; ++x) {
            // Dividing by the radii turns the ellipse into a unit circle. The floor of 1 keeps a
            // tiny radius from dividing by zero.
            const double dx = (x + 0.5 - cx) / std::max(1.0, rx), dy = (y + 0.5 - cy) / std::max(1.0, ry);
            // The gap is scaled back by the larger radius, so a flat ellipse is thinner on its
            // short axis. With radii 25.6 and 7.68 and a width of 3, the band is 3 pixels wide at
            // the sides but about 0.9 at top and bottom.
            const double d = std::abs(std::sqrt(dx * dx + dy * dy) - 1.0) * std::max(rx, ry);
            if (d < width / 2.0)
                paint(img, x, y, c);
        }
}

void line(Image &img, const Rect2i &cell, double x0, double y0, double x1, double y1, double width, Color c) {
    // Discs are set at most half a pixel apart, so the stroke has no gaps. The added 1 keeps steps
    // above zero for a line of no length. Because the discs overlap and blend, a translucent
    // colour builds up to more than its own alpha.
    const int steps = int(std::ceil(std::hypot(x1 - x0, y1 - y0) * 2.0)) + 1;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        disc(img, cell, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2.0, c);
    }
}

// Frame f's tabs: f + 1 marks two pixels wide along the cell's bottom edge, on a clear band.
void tabs(Image &img, const Rect2i &cell, int frame) {
    // Must run after the frame's art, since it clears whatever was drawn on the bottom three rows.
    // Frame 2 gets three tabs, starting 1, 4 and 7 pixels from the cell's left edge.
    img.fill_rect(Rect2i{cell.x, cell.y + cell.h - 3, cell.w, 3}, Color(0, 0, 0, 0));
    for (int i = 0; i <= frame; ++i)
        img.fill_rect(Rect2i{cell.x + 1 + 3 * i, cell.y + cell.h - 2, 2, 2}, TAB);
}

// Frames fill the sheet row by row: with 3 columns of 64 pixel cells, frame 5 sits at x = 128, y =
// 64.
Rect2i cell_rect(const Cells &c, int f) {
    return Rect2i{(f % c.columns) * c.w, (f / c.columns) * c.h, c.w, c.h};
}

Image sheet_of(const Cells &c) {
    // Rounds up, so 8 frames in 3 columns take 3 rows and the last cell stays blank.
    const int rows = (c.frames + c.columns - 1) / c.columns;
    return Image(c.w * c.columns, c.h * rows);
}

// A colour text that does not parse gives def rather than an error.
Color light_of(const Dict &d, std::string_view key, Color def) {
    return Color::from_hex(json::text(d, key)).value_or(def);
}

// A burst that swells and fades: the generic impact and most target sheets.
Image burst(const Cells &c, Color colour, bool ground, bool frame_tabs) {
    Image img = sheet_of(c);
    for (int f = 0; f < c.frames; ++f) {
        const Rect2i r = cell_rect(c, f);
        // Progress from 0 on the first frame to 1 on the last; a single frame stays at 0 instead
        // of dividing by zero.
        const double t = c.frames > 1 ? double(f) / (c.frames - 1) : 0.0;
        const double cx = r.x + c.w / 2.0, cy = r.y + (ground ? c.h * 0.8 : c.h / 2.0);
        // In a 64 pixel cell the size goes from 7.68 to 29.44, while fade falls from 1 to 0.3.
        const double size = std::min(c.w, c.h) * (0.12 + 0.34 * t);
        const float fade = float(1.0 - 0.7 * t);
        disc(img, r, cx, cy, size * (1.0 - 0.5 * t), colour.with_alpha(0.9f * fade));
        disc(img, r, cx, cy, size * 0.4, Color(1, 1, 1, 0.8f * fade));
        // On the ground the ring is flattened to look as if it lies on the floor; elsewhere it is
        // round.
        ring(img, r, cx, cy, size * 1.3, ground ? size * 0.5 : size * 1.3, 2.0, colour.with_alpha(fade));
        for (int k = 0; k < 6; ++k) {
            // Adding t turns the six spokes by one radian over the clip.
            const double a = TAU * k / 6.0 + t;
            line(img, r, cx + std::cos(a) * size * 0.6, cy + std::sin(a) * size * 0.6,
                 cx + std::cos(a) * size * 1.5, cy + std::sin(a) * size * 1.5, 1.5, colour.with_alpha(fade));
        }
        if (frame_tabs)
            tabs(img, r, f);
    }
    return img;
}

// A looping ground ring around the feet: element auras and buff auras.
Image halo(const Cells &c, Color colour, bool frame_tabs) {
    Image img = sheet_of(c);
    for (int f = 0; f < c.frames; ++f) {
        const Rect2i r = cell_rect(c, f);
        // Divided by the frame count, not by one less, so the step from the last frame back to the
        // first equals the others and the loop has no held frame.
        const double phase = TAU * f / c.frames;
        const double cx = r.x + c.w / 2.0, cy = r.y + c.h * 0.8;
        ring(img, r, cx, cy, c.w * 0.4, c.h * 0.12, 3.0, colour.with_alpha(0.85f));
        for (int k = 0; k < 5; ++k) {
            const double a = phase + TAU * k / 5.0;
            const double x = cx + std::cos(a) * c.w * 0.36;
            // Each mote climbs and wraps within the clip, and 1.7 frames of offset per mote keeps
            // them at different heights. With 8 frames, mote 1 on frame 7 is at 8.7, which wraps
            // to 0.7 and so is near the ground again.
            const double rise = std::fmod(f + k * 1.7, double(c.frames)) / c.frames;
            disc(img, r, x, cy - c.h * 0.6 * rise, 2.0, colour.with_alpha(float(0.9 - 0.6 * rise)));
        }
        if (frame_tabs)
            tabs(img, r, f);
    }
    return img;
}

// A lance thrust forward from the cell's left edge: the hero launch.
Image lance(const Cells &c, Color colour, bool frame_tabs) {
    Image img = sheet_of(c);
    for (int f = 0; f < c.frames; ++f) {
        const Rect2i r = cell_rect(c, f);
        const double t = c.frames > 1 ? double(f) / (c.frames - 1) : 0.0;
        // The tip moves from 0.3 to 0.95 of the cell's width.
        const double cy = r.y + c.h * 0.6, reach = c.w * (0.3 + 0.65 * t);
        // The coloured shaft thins from 5 pixels to 2.5 while the white core drawn over it keeps
        // its width.
        line(img, r, r.x + 2, cy, r.x + reach, cy, 5.0 * (1.0 - 0.5 * t), colour.with_alpha(0.9f));
        line(img, r, r.x + 2, cy, r.x + reach, cy, 1.5, Color(1, 1, 1, 0.9f));
        disc(img, r, r.x + reach, cy, 5.0, colour);
        if (frame_tabs)
            tabs(img, r, f);
    }
    return img;
}

// A jagged bolt above `cut` and a ground burst below it.
Image bolt(const Cells &c, int cut, Color colour, bool frame_tabs) {
    Image img = sheet_of(c);
    for (int f = 0; f < c.frames; ++f) {
        const Rect2i r = cell_rect(c, f);
        const double cx = r.x + c.w / 2.0;
        // Odd and even frames lean to opposite sides, which makes the bolt flicker; its foot stays
        // at the centre.
        const double lean = (f % 2 ? 3.0 : -3.0);
        line(img, r, cx - 4 + lean, r.y + 2, cx + 4 + lean, r.y + cut * 0.5, 3.0, colour);
        line(img, r, cx + 4 + lean, r.y + cut * 0.5, cx, r.y + cut - 1, 3.0, colour);
        const double t = c.frames > 1 ? double(f) / (c.frames - 1) : 0.0;
        // The burst is centred in the part below the cut and scaled by its height, so cut has to
        // lie inside the cell. write clamps it before calling.
        const double gy = r.y + cut + (c.h - cut) * 0.5;
        disc(img, r, cx, gy, (c.h - cut) * (0.2 + 0.3 * t), colour.with_alpha(float(1.0 - 0.6 * t)));
        ring(img, r, cx, gy, c.w * (0.2 + 0.25 * t), (c.h - cut) * 0.3, 2.0, colour.with_alpha(0.8f));
        if (frame_tabs)
            tabs(img, r, f);
    }
    return img;
}

// Contact cells: two approach frames, the contact and five that follow it.
Image contact(Color colour, bool thorn, bool frame_tabs) {
    // This layout is fixed here and not read from the effects document.
    const Cells c{64, 64, 3, 8};
    Image img = sheet_of(c);
    for (int f = 0; f < c.frames; ++f) {
        const Rect2i r = cell_rect(c, f);
        const double cx = r.x + 32.0, cy = r.y + 32.0;
        if (f < 2) {
            disc(img, r, cx, cy, 6.0 + 4.0 * f, colour.with_alpha(0.5f));
        } else {
            // Frames 2 to 7 map to 0 to 1, so the contact itself is frame 2.
            const double t = (f - 2) / 5.0;
            disc(img, r, cx, cy, 12.0 + 10.0 * t, colour.with_alpha(float(0.95 - 0.6 * t)));
            for (int k = 0; k < (thorn ? 5 : 8); ++k) {
                const double a = TAU * k / (thorn ? 5.0 : 8.0);
                // Spokes grow from 16 to 28 pixels, which keeps them inside the 32 from centre to
                // edge.
                line(img, r, cx, cy, cx + std::cos(a) * (16.0 + 12.0 * t),
                     cy + std::sin(a) * (16.0 + 12.0 * t), thorn ? 3.0 : 1.5,
                     colour.with_alpha(float(1.0 - 0.5 * t)));
            }
        }
        if (frame_tabs)
            tabs(img, r, f);
    }
    return img;
}

// One steel hit sheet: frames in a strip, and its frame list.
std::pair<Image, Dict> hit_sheet(bool slash, bool frame_tabs) {
    // Both counts are above 1, so the division by frames - 1 below is sound.
    const int frames = slash ? 6 : 5, w = 48, h = 48;
    Image img(w * frames, h);
    List list;
    for (int f = 0; f < frames; ++f) {
        const Rect2i r{f * w, 0, w, h};
        const double t = double(f) / (frames - 1);
        const float fade = float(1.0 - 0.7 * t);
        if (slash) {
            // The stroke rises from lower left to upper right and flattens as it fades: its left
            // end climbs from 40 to 30 and its right end drops from 8 to 18.
            line(img, r, r.x + 8, r.y + 40 - 10 * t, r.x + 40, r.y + 8 + 10 * t, 3.0 * fade + 1.0,
                 Color(0.9f, 0.93f, 1.0f, fade));
        } else {
            for (int k = 0; k < 4; ++k) {
                const double a = TAU * k / 4.0 + 0.4;
                line(img, r, r.x + 24, r.y + 24, r.x + 24 + std::cos(a) * (6 + 14 * t),
                     r.y + 24 + std::sin(a) * (6 + 14 * t), 2.0, Color(1.0f, 0.85f, 0.45f, fade));
            }
        }
        if (frame_tabs)
            tabs(img, r, f);
        // The entry repeats the rectangle just drawn into, so the list and the picture agree.
        list.push_back(Dict{{"frame", Dict{{"x", r.x}, {"y", r.y}, {"w", w}, {"h", h}}},
                            {"pivot", Dict{{"x", 0.5}, {"y", 0.5}}},
                            {"duration", 60}});
    }
    return {std::move(img), Dict{{"frames", std::move(list)}}};
}

} // namespace

std::string write(const Dict &effects, const std::string &root, bool frame_tabs) {
    namespace fs = std::filesystem;
    auto save = [&](const std::string &path, const Image &img) -> std::string {
        // An entry that names no picture is skipped and counts as success.
        if (path.empty())
            return "";
        // The folder error is not checked here; if the folder is missing, saving the picture fails
        // and reports the path.
        std::error_code ec;
        fs::create_directories((fs::path(root) / path).parent_path(), ec);
        return img.save_png((fs::path(root) / path).string()) ? "" : "cannot write " + path;
    };
    // All elements share these two layouts and bring only their own light and paths.
    const Dict &impact = json::rec(effects, "impact");
    const Dict &aura = json::rec(effects, "aura");
    for (const auto &[name, v] : json::rec(effects, "elements")) {
        const Dict *e = v.if_object();
        if (!e)
            continue;
        const Color light = light_of(*e, "light", WHITE);
        if (std::string failed =
                save(json::text(*e, "impact"), burst(cells_of(impact), light, false, frame_tabs));
            !failed.empty())
            return failed;
        if (std::string failed = save(json::text(*e, "aura"), halo(cells_of(aura), light, frame_tabs));
            !failed.empty())
            return failed;
    }
    // A sheet takes the look of the first skill placing it, in that skill's light.
    const Dict &per_skill = json::rec(effects, "per_skill");
    for (const auto &[id, v] : json::rec(effects, "sheets")) {
        const Dict *s = v.if_object();
        if (!s)
            continue;
        // These defaults stand for a sheet that no skill places: a burst at the cell's centre in a
        // pale warm light.
        std::string place = "body";
        Color light = Color::bytes(0xff, 0xe0, 0xa0);
        bool sky = false;
        for (const auto &[skill, e] : per_skill)
            if (const Dict *entry = e.if_object(); entry && json::text(*entry, "sheet") == std::string(id)) {
                place = json::text(*entry, "place");
                light = light_of(*entry, "light", light);
                sky = json::flag(*entry, "sky");
                break;
            }
        const Cells c = cells_of(*s);
        Image img;
        // Sky wins over the place, but only when the sheet gives ground_y; otherwise the place
        // decides. In a 64 pixel cell a ground_y of 100 becomes 63, leaving at least one row for
        // the burst.
        if (sky && s->if_contains("ground_y"))
            img =
                bolt(c, std::clamp(int(json::whole(*s, "ground_y", c.h / 2)), 1, c.h - 1), light, frame_tabs);
        else if (place == "hero")
            img = lance(c, light, frame_tabs);
        else if (place == "self")
            img = halo(c, light, frame_tabs);
        else
            img = burst(c, light, place == "foot", frame_tabs);
        if (std::string failed = save(json::text(*s, "texture"), img); !failed.empty())
            return failed;
    }
    // Buff auras each have their own layout and take their colour from tint, not light.
    for (const auto &[kind, v] : json::rec(json::rec(effects, "buff_auras"), "kinds"))
        if (const Dict *k = v.if_object())
            if (std::string failed = save(json::text(*k, "texture"),
                                          halo(cells_of(*k), light_of(*k, "tint", WHITE), frame_tabs));
                !failed.empty())
                return failed;
    // Rooted at root because write_document gets a relative path, while save joins the root
    // itself.
    RealFileSystem files(root);
    for (const auto &[name, base] : CatalogueSkillFx::HIT_SHEETS) {
        auto [img, frames] = hit_sheet(std::string_view(name) == "slash", frame_tabs);
        // The picture goes first, as save also makes the folder the frame list is written to.
        if (std::string failed = save(std::string(base) + ".png", img); !failed.empty())
            return failed;
        if (!write_document(files, std::string(base) + ".json", frames))
            return std::string("cannot write ") + base + ".json";
    }
    // All three are painted before the first is saved.
    const std::pair<const char *, Image> contacts[] = {
        {PoisonContactView::SHEET, contact(Color::bytes(0x8f, 0xe0, 0x6a), true, frame_tabs)},
        {ElementalContactView::DETONATION_SHEET, contact(Color::bytes(0xff, 0x9a, 0x4a), false, frame_tabs)},
        {ElementalContactView::RELAY_SHEET, contact(Color::bytes(0xf0, 0xc2, 0x6b), false, frame_tabs)}};
    for (const auto &[path, img] : contacts)
        if (std::string failed = save(path, img); !failed.empty())
            return failed;
    return "";
}

int run(const std::string &source, const std::string &root, bool frame_tabs) {
    RealFileSystem data(source);
    const auto text = data.read_text(EFFECTS);
    // An unreadable file and one that does not parse end in the same message and status 1.
    const json::Parsed doc = text ? json::parse_object(*text) : json::Parsed{};
    if (!text || !doc.ok()) {
        std::fprintf(stderr, "artgen: cannot read %s/%s\n", source.c_str(), EFFECTS);
        return 1;
    }
    if (std::string failed = write(doc.value.get_object(), root, frame_tabs); !failed.empty()) {
        std::fprintf(stderr, "artgen: %s\n", failed.c_str());
        return 1;
    }
    // The stamp comes last, so a run that fails while drawing does not write it.
    RealFileSystem files(root);
    if (FileResult stamped = files.write_text(STAMP, "skill effects\n"); !stamped) {
        std::fprintf(stderr, "artgen: %s\n", stamped.error.c_str());
        return 1;
    }
    return 0;
}

} // namespace artgen_skill_fx
