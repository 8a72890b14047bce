/*
 * Draws the combo art from a few stroke and rectangle helpers and saves it under the packaged
 * root. run calls write and stamps the root when that succeeds; write reads both content documents
 * first, then saves the hero, arc and mimic frames, and last the pictures the documents name.
 * Paths and anchor points come from the view classes or the documents, so each picture fits the
 * place where it is looked up. A single Writer carries the set of saved paths through the whole
 * run. Failures travel up as text, with an empty string for success.
 */
#include "artgen_combo.h"

#include "base/files.h"
#include "engine/image.h"
#include "presentation/arc_skill_view.h"
#include "presentation/combo_hero_view.h"
#include "presentation/front_mimic_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>

namespace artgen_combo {

namespace {

constexpr double PI = 3.14159265358979;

// Draws in pixel coordinates on an image it only refers to, so it must not outlive that image.
// Later strokes are set over earlier ones, which is why the painters below go from back to front.
struct Pen {
    Image &img;

    // A round-ended stroke `width` pixels wide.
    void line(double x0, double y0, double x1, double y1, double width, Color c) const {
        // Only the stroke's bounding box, cut to the image, is visited, so a stroke may run off
        // the edge.
        const double r = width / 2.0;
        const int lo_x = int(std::floor(std::min(x0, x1) - r)), hi_x = int(std::ceil(std::max(x0, x1) + r));
        const int lo_y = int(std::floor(std::min(y0, y1) - r)), hi_y = int(std::ceil(std::max(y0, y1) + r));
        // The floor on the squared length keeps a stroke of no length from dividing by zero; disc
        // depends on that.
        const double dx = x1 - x0, dy = y1 - y0, len2 = std::max(1e-9, dx * dx + dy * dy);
        for (int y = std::max(0, lo_y); y <= std::min(img.height() - 1, hi_y); ++y)
            for (int x = std::max(0, lo_x); x <= std::min(img.width() - 1, hi_x); ++x) {
                const double px = x + 0.5, py = y + 0.5;
                // The nearest point of the segment to the pixel's centre. Holding t within 0..1 is
                // what rounds the ends. For a stroke from (10, 8) to (20, 8) of width 4, pixel (8,
                // 7) is 1.58 from the start and is painted, while (7, 7) is 2.55 away and is not.
                const double t = std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0, 1.0);
                if (std::hypot(px - (x0 + t * dx), py - (y0 + t * dy)) <= r)
                    img.set_pixel(x, y, c);
            }
    }
    void disc(double cx, double cy, double radius, Color c) const { line(cx, cy, cx, cy, radius * 2.0, c); }
    void tab(int index, int x = 1, int y = 1) const {
        img.fill_rect(Rect2i{x, y, TAB_SIDE, TAB_SIDE}, tab_colour(index));
    }
};

constexpr Color STEEL = Color::bytes(0xd4, 0xd8, 0xdc);
constexpr Color STEEL_DARK = Color::bytes(0x72, 0x78, 0x80);
constexpr Color LEATHER = Color::bytes(0x5a, 0x3c, 0x26);
constexpr Color OUTLINE = Color::bytes(0x1c, 0x18, 0x20);

// Alpha is blended too, and t is not clamped, so callers keep it within 0..1.
Color mix(Color a, Color b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

struct SwordLook {
    Color accent; // guard, pommel and the blade's tint: the sword's slash colour
    int grade;    // 0 to 3: longer, broader blades for higher columns
    bool event;
};

// A colour that is missing and one that cannot be read end in the same gold. The grade is forced
// into 0..3, because the widths grow with it. For `event` the key's presence alone counts,
// whatever its value.
SwordLook look_of(const Dict &row) {
    const Color accent =
        Color::from_hex(json::text(row, "slash_color", "#c89b45")).value_or(Color::bytes(0xc8, 0x9b, 0x45));
    return {accent, int(std::clamp<int64_t>(json::whole(row, "grade_col", 0), 0, 3)), row.contains("event")};
}

// The sword with its grip on (gx, gy), its blade pointing along `radians` (0 forward, negative up),
// `length` pixels from grip to tip. `glow` in 0..1 puts a travelling spark on the blade.
void sword(Image &img, double gx, double gy, double radians, double length, const SwordLook &look,
           double glow = -1.0) {
    const Pen pen{img};
    // (dx, dy) is the unit vector along the blade and (-dy, dx) the one across it; every part is
    // placed with these two. With the grip at (64, 64), angle 0, length 56 and grade 0, the tip is
    // at (120, 64), the pommel at x = 50 and the guard runs from y = 57 to y = 71 at x = 69.
    const double dx = std::cos(radians), dy = std::sin(radians);
    const double width = 4.0 + look.grade * 0.8;
    const double guard = 7.0 + look.grade;
    const double tx = gx + dx * length, ty = gy + dy * length;
    // Event swords take more of their own colour into the steel.
    const Color blade = mix(STEEL, look.accent, look.event ? 0.45f : 0.2f);
    // Handle behind the grip, then the blade with a dark spine and a bright edge, then the guard.
    pen.line(gx - dx * 13, gy - dy * 13, gx + dx * 3, gy + dy * 3, 5.0, OUTLINE);
    pen.line(gx - dx * 12, gy - dy * 12, gx + dx * 2, gy + dy * 2, 3.0, LEATHER);
    pen.disc(gx - dx * 14, gy - dy * 14, 3.2, look.accent.darkened(0.2f));
    // Two pixels wider than the blade drawn next, which leaves an outline of one pixel on each
    // side.
    pen.line(gx + dx * 6, gy + dy * 6, tx, ty, width + 2.0, OUTLINE);
    pen.line(gx + dx * 6, gy + dy * 6, tx - dx * 2, ty - dy * 2, width, blade);
    pen.line(gx + dx * 8, gy + dy * 8, tx - dx * 6, ty - dy * 6, std::max(1.0, width / 3.0), STEEL_DARK);
    // The bright edge is the blade's line moved sideways by a third of its width, so it turns with
    // the sword and stays on the same side.
    pen.line(gx + dx * 8 - dy * width / 3, gy + dy * 8 + dx * width / 3, tx - dx * 6 - dy * width / 3,
             ty - dy * 6 + dx * width / 3, 1.0, blade.lightened(0.6f));
    pen.line(gx + dx * 5 - dy * guard, gy + dy * 5 + dx * guard, gx + dx * 5 + dy * guard,
             gy + dy * 5 - dx * guard, 4.0, look.accent);
    // The default of -1 means no spark. From 0 to 1 it moves from 0.2 to 0.95 of the length, so it
    // stays off the grip and short of the tip.
    if (glow >= 0.0) {
        const double u = 0.2 + 0.75 * glow;
        pen.disc(gx + dx * length * u, gy + dy * length * u, 3.5,
                 look.accent.lightened(0.7f).with_alpha(0.9f));
    }
}

double degrees_of(const Dict &angle_row) {
    return json::num(angle_row, "angle_deg");
}

// The art of one angle row: the sword drawn from the row's own grip toward its tip (or along its
// angle when it names none).
Image angle_art(const Dict &angle_row, const SwordLook &look, double glow = -1.0) {
    Image img(SWORD_SIDE, SWORD_SIDE);
    const List &grip = json::list(angle_row, "grip");
    // A grip that is not a pair falls back to (64, 64), and so does a single coordinate that is no
    // number.
    const double gx = grip.size() == 2 ? json::number_of(grip[0]).value_or(64.0) : 64.0;
    const double gy = grip.size() == 2 ? json::number_of(grip[1]).value_or(64.0) : 64.0;
    double radians = degrees_of(angle_row) * PI / 180.0, length = 56.0;
    if (const List &tip = json::list(angle_row, "tip"); tip.size() == 2) {
        const double tx = json::number_of(tip[0]).value_or(gx), ty = json::number_of(tip[1]).value_or(gy);
        // A tip replaces both angle and length, but only when it is more than 8 pixels from the
        // grip; nearer than that, the row's angle and the length 56 hold. Grip (40, 80) and tip
        // (100, 0) give a length of 100 at about -53 degrees, which points up and to the right.
        if (std::hypot(tx - gx, ty - gy) > 8.0) {
            radians = std::atan2(ty - gy, tx - gx);
            length = std::hypot(tx - gx, ty - gy);
        }
    }
    sword(img, gx, gy, radians, length, look, glow);
    return img;
}

Image sword_icon(const SwordLook &look) {
    Image img(64, 64);
    // Up and to the right at 45 degrees: the tip lands near (46, 18), inside the 64 pixel square.
    sword(img, 18, 46, -PI / 4.0, 40.0, look);
    return img;
}

// The slash sheet: 3 by 2 cells of 164 by 160, a white crescent that sweeps wider and thins cell by
// cell; the drawers tint it with the sword's colour.
Image slash_sheet() {
    constexpr int CW = 164, CH = 160;
    Image sheet(CW * 3, CH * 2);
    for (int i = 0; i < 6; ++i) {
        Image cell(CW, CH);
        // From the first cell to the sixth the sweep opens from 0.6 to 2.35 radians, the thickness
        // drops from 16 to 3.5 and alpha from 1 to 0.4. The lower limits of 3 and 0.35 would only
        // matter with more cells.
        const double sweep = 0.6 + 0.35 * i, thick = std::max(3.0, 16.0 - 2.5 * i);
        const float alpha = std::max(0.35f, 1.0f - 0.12f * float(i));
        for (int s = 0; s <= 40; ++s) {
            // Every cell starts at the same angle, just left of straight up, so the arc seems to
            // grow from one point. The sine in the width tapers both ends to a single pixel, and
            // the 41 discs lie close enough to read as one stroke.
            const double a = -PI / 2.0 - 0.3 + sweep * s / 40.0;
            const double w = thick * std::sin(PI * s / 40.0) + 1.0;
            Pen{cell}.disc(74 + 58 * std::cos(a), 92 + 58 * std::sin(a), w / 2.0, Color(1, 1, 1, alpha));
        }
        sheet.blit(cell, Rect2i{0, 0, CW, CH}, Vec2i{CW * (i % 3), CH * (i / 3)});
    }
    return sheet;
}

// The glint sheet: 3 columns of 16 by 16 cells, eight frames of a four-pointed star that flares and
// fades.
Image glint_sheet() {
    Image sheet(16 * 3, 16 * 3);
    for (int f = 0; f < 8; ++f) {
        // The half-step keeps the first and last frames from vanishing: the arm is 1.4 pixels
        // there and 6.9 in the two middle frames. This sheet is painted without separate cells, so
        // the arm plus half its stroke has to stay below 8, or a star would spill into its
        // neighbour. The ninth cell stays empty.
        const double r = 7.0 * std::sin(PI * (f + 0.5) / 8.0);
        const int cx = 16 * (f % 3) + 8, cy = 16 * (f / 3) + 8;
        Pen pen{sheet};
        pen.line(cx - r, cy, cx + r, cy, 2.0, Color(1, 1, 1, 1));
        pen.line(cx, cy - r, cx, cy + r, 2.0, Color(1, 1, 1, 1));
        pen.disc(cx, cy, std::max(1.0, r / 3.0), Color(1, 1, 1, 1));
    }
    return sheet;
}

// A garb look's icon: a tunic in the look's colour.
Image garb_icon(Color c) {
    Image img(64, 64);
    const Pen pen{img};
    // Each outline goes down before the colour that fills it, and the sleeves come after the body
    // so that they lie over its sides.
    pen.line(20, 16, 44, 16, 12, OUTLINE);
    pen.line(22, 18, 42, 18, 8, c);
    img.fill_rect(Rect2i{19, 18, 26, 36}, OUTLINE);
    img.fill_rect(Rect2i{21, 20, 22, 32}, c);
    img.fill_rect(Rect2i{21, 36, 22, 3}, c.darkened(0.4f));
    pen.line(16, 22, 10, 38, 7, OUTLINE);
    pen.line(48, 22, 54, 38, 7, OUTLINE);
    pen.line(16, 22, 10, 38, 4, c.darkened(0.15f));
    pen.line(48, 22, 54, 38, 4, c.darkened(0.15f));
    return img;
}

constexpr Color SKIN = Color::bytes(0xd8, 0xb0, 0x8c);
constexpr Color TUNIC = Color::bytes(0x4a, 0x5a, 0x78);
constexpr Color TROUSERS = Color::bytes(0x3a, 0x33, 0x2c);
constexpr Color HAIR = Color::bytes(0x5a, 0x3a, 0x22);
constexpr Color EMBER = Color::bytes(0xe8, 0x9b, 0x4a);
constexpr Color WOOD_DARK = Color::bytes(0x4a, 0x30, 0x1c);
constexpr Color CHEST_BAND = Color::bytes(0x85, 0x8b, 0x8a);

// A stroke with its dark outline.
void limb(const Pen &pen, Vec2 a, Vec2 b, double width, Color c) {
    // The wider dark stroke leaves one pixel of outline on each side. It also covers what was
    // drawn before, which parts a near limb from a far one.
    pen.line(a.x, a.y, b.x, b.y, width + 2.0, OUTLINE);
    pen.line(a.x, a.y, b.x, b.y, width, c);
}

// The hero standing on `foot`, its sword hand on `hand`; `stride` swings the legs (-1 to 1).
void figure(Image &img, Vec2 foot, Vec2 hand, double stride, double lean) {
    // All joints are offsets from the foot, with up being negative, so moving the foot moves the
    // whole body. The figure holds no sword: it only puts an empty hand on the point it is given.
    const Pen pen{img};
    // Lean shifts the hip by 4, the shoulder by 8 and the head by 9 pixels per unit, so the body
    // tilts from the feet instead of sliding.
    const Vec2 hip = foot + Vec2(float(lean * 4.0), -48.0f);
    const Vec2 shoulder = foot + Vec2(float(2.0 + lean * 8.0), -84.0f);
    const Vec2 head = foot + Vec2(float(3.0 + lean * 9.0), -100.0f);
    // The two feet get opposite signs, and the extra 3 pixels keep the legs apart when the stride
    // is 0.
    const float step = float(14.0 * stride);
    // The far leg and arm first, darker.
    limb(pen, hip, foot + Vec2(-step - 3.0f, -1.0f), 8.0, TROUSERS.darkened(0.3f));
    limb(pen, shoulder, shoulder + Vec2(-10.0f, 26.0f), 6.0, TUNIC.darkened(0.35f));
    limb(pen, hip, foot + Vec2(step + 3.0f, -1.0f), 8.0, TROUSERS);
    limb(pen, hip + Vec2(0.0f, -2.0f), shoulder, 18.0, TUNIC);
    pen.disc(head.x, head.y, 12.0, OUTLINE);
    pen.disc(head.x, head.y, 11.0, SKIN);
    pen.line(head.x - 9, head.y - 7, head.x + 7, head.y - 9, 6.0, HAIR);
    pen.disc(head.x + 5, head.y - 1, 1.5, OUTLINE);
    // The sword arm bends at the elbow on its way to the hand.
    const Vec2 elbow = (shoulder + hand) * 0.5f + Vec2(-4.0f, 6.0f);
    limb(pen, shoulder, elbow, 6.0, TUNIC.lightened(0.1f));
    limb(pen, elbow, hand, 5.0, SKIN);
    pen.disc(hand.x, hand.y, 3.5, SKIN.darkened(0.1f));
}

// Lays four cells out two by two, row by row: cell 3 goes to the lower right. Each is painted on
// an image of its own, so `paint` works in cell coordinates and cannot spill into a neighbour.
Image sheet_of(Vec2i cell, const std::function<void(Image &, int)> &paint) {
    Image sheet(cell.x * 2, cell.y * 2);
    for (int i = 0; i < 4; ++i) {
        Image c(cell.x, cell.y);
        paint(c, i);
        sheet.blit(c, Rect2i{0, 0, cell.x, cell.y}, Vec2i{cell.x * (i % 2), cell.y * (i / 2)});
    }
    return sheet;
}

// The trail: a pale streak that thins and fades over its four cells.
Image trail_sheet() {
    return sheet_of(Vec2i{34, 32}, [](Image &c, int i) {
        const float a = 1.0f - 0.22f * float(i);
        for (int s = 0; s <= 24; ++s) {
            const double t = s / 24.0, ang = -2.3 + 1.9 * t;
            // The sine thins the streak at both ends. Its middle is 5.5 pixels wide in the first
            // cell and 2.5 in the last, where alpha is down to 0.34.
            const double w = (5.0 - i) * std::sin(PI * t) + 0.5;
            Pen{c}.disc(11 + 14 * std::cos(ang) + 4, 21 + 14 * std::sin(ang), w / 2.0,
                        Color(1.0f, 0.96f, 0.84f, a));
        }
    });
}

// The contact: a starburst that opens and fades.
Image contact_sheet() {
    return sheet_of(Vec2i{23, 21}, [](Image &c, int i) {
        // The rays grow from 3 to 9.6 pixels over the four cells, which just fits a cell 21 high
        // with its centre at 10. The turn of 0.3 radians per cell keeps the burst from looking
        // like a mere enlargement.
        const double r = 3.0 + 2.2 * i;
        const Color col = Color(1.0f, 0.9f, 0.6f, 1.0f - 0.2f * float(i));
        for (int k = 0; k < 6; ++k) {
            const double a = k * PI / 3.0 + i * 0.3;
            Pen{c}.line(11, 10, 11 + r * std::cos(a), 10 + r * std::sin(a), 2.0, col);
        }
        Pen{c}.disc(11, 10, std::max(1.0, 3.0 - 0.6 * i), Color(1, 1, 1, 1));
    });
}

// Saves pictures for one run and remembers their paths, because several rows of the documents may
// name the same file. The first picture for a path wins; a later one counts as saved without being
// written.
struct Writer {
    std::string root;
    std::set<std::string> done;

    std::string save(const std::string &path, const Image &img) {
        // An absent path, read as empty text, ends here as well, so optional entries of the
        // documents need no check by the callers.
        if (!path_ok(path) || !path.starts_with("assets/") || !path.ends_with(".png"))
            return ""; // the shipped-data check names paths no drawer can serve
        if (!done.insert(path).second)
            return "";
        namespace fs = std::filesystem;
        std::error_code ec;
        // The error code is ignored because a folder that could not be made shows up as a failed
        // save_png right after.
        fs::create_directories((fs::path(root) / path).parent_path(), ec);
        return img.save_png((fs::path(root) / path).string()) ? "" : "cannot write " + path;
    }
};

// On failure `failed` is set and nothing is returned; on success `failed` is left as it was. A
// missing file and one that does not parse give the same message.
std::optional<Dict> read_doc(const std::string &source, const char *path, std::string &failed) {
    RealFileSystem files(source);
    const auto text = files.read_text(path);
    const json::Parsed doc = text ? json::parse_object(*text) : json::Parsed{};
    if (!text || !doc.ok()) {
        failed = std::string("cannot read ") + path;
        return std::nullopt;
    }
    return doc.value.get_object();
}

std::string write_swords(Writer &out, const Dict &catalogue) {
    for (const auto &kv : json::rec(catalogue, "swords")) {
        const Dict *row = kv.value().if_object();
        if (!row)
            continue;
        const SwordLook look = look_of(*row);
        // Remembered while the angles are walked, since the row's own `run_fx` frames further down
        // are drawn from the "run" angle.
        const Dict *run_row = nullptr;
        for (const auto &angle : json::rec(*row, "angles")) {
            const Dict *a = angle.value().if_object();
            if (!a)
                continue;
            if (angle.key() == "run")
                run_row = a;
            if (std::string f = out.save(json::text(*a, "png"), angle_art(*a, look)); !f.empty())
                return f;
            const List &fx = json::list(*a, "fx");
            for (size_t i = 0; i < fx.size(); ++i)
                if (fx[i].is_string())
                    if (std::string f = out.save(std::string(fx[i].get_string()),
                                                 angle_art(*a, look, double(i) / double(fx.size())));
                        !f.empty())
                        return f;
        }
        const List &run_fx = json::list(*row, "run_fx");
        // Without a "run" angle there is no grip to draw from, so these frames are left out and
        // nothing is reported.
        for (size_t i = 0; i < run_fx.size() && run_row; ++i)
            if (run_fx[i].is_string())
                if (std::string f = out.save(std::string(run_fx[i].get_string()),
                                             angle_art(*run_row, look, double(i) / double(run_fx.size())));
                    !f.empty())
                    return f;
        if (std::string f = out.save(json::text(*row, "icon"), sword_icon(look)); !f.empty())
            return f;
    }
    const std::string slash = json::text(json::rec(catalogue, "slash"), "sheet");
    const std::string glint = json::text(json::rec(catalogue, "glint"), "sheet");
    // Both sheets are drawn even when the catalogue names neither; Writer then drops them for want
    // of a path.
    for (const auto &[path, img] : {std::pair{slash, slash_sheet()}, std::pair{glint, glint_sheet()}})
        if (std::string f = out.save(path, img); !f.empty())
            return f;
    return "";
}

std::string write_looks(Writer &out, const Dict &looks) {
    for (const auto &kv : json::rec(looks, "looks")) {
        const Dict *row = kv.value().if_object();
        // Looks of any other kind get no picture here. All garb icons share one fixed colour, so
        // they differ only by path.
        if (!row || json::text(*row, "kind") != "garb")
            continue;
        if (std::string f = out.save(json::text(*row, "icon"), garb_icon(Color::bytes(0x8a, 0x3c, 0x2e)));
            !f.empty())
            return f;
    }
    return "";
}

} // namespace

// Any index is accepted and wraps around 16, negative ones too: -1 gives the colour of 15.
Color tab_colour(int index) {
    // Hue steps of 360 / 16 degrees at full strength: every pair differs by far more than rounding.
    const int i = ((index % 16) + 16) % 16;
    // The whole part of h is the sixth of the colour wheel and f the place within it. Index 5
    // gives h = 1.875, so case 1 with q = 0.125: a green with a trace of red.
    const double h = i * 6.0 / 16.0;
    const double f = h - std::floor(h);
    const float q = float(1.0 - f), t = float(f);
    switch (int(h)) {
    case 0:
        return Color(1, t, 0);
    case 1:
        return Color(q, 1, 0);
    case 2:
        return Color(0, 1, t);
    case 3:
        return Color(0, q, 1);
    case 4:
        return Color(t, 0, 1);
    default:
        return Color(1, 0, q);
    }
}

// The inverse of tab_colour for a pixel read back from a picture. Any two tab colours are at least
// 0.25 apart in some channel, so with a tolerance of 0.06 at most one can match. A pixel that is
// not nearly opaque, or fits no tab, gives -1.
int tab_index(Color c) {
    for (int i = 0; i < 16; ++i) {
        const Color t = tab_colour(i);
        if (std::abs(t.r - c.r) < 0.06f && std::abs(t.g - c.g) < 0.06f && std::abs(t.b - c.b) < 0.06f &&
            c.a > 0.9f)
            return i;
    }
    return -1;
}

Image native_frame(bool attack, int frame, bool frame_tabs) {
    using V = ComboHeroView;
    // A frame outside the range is drawn as the nearest end frame, which also keeps the grip
    // lookups below within their arrays.
    const int f = std::clamp(frame, 0, V::NATIVE_FRAMES - 1);
    Image img(NATIVE_SIDE, NATIVE_SIDE);
    // Foot and hand come from the view's own constants, so the drawn hand sits on the grip point
    // the view holds for that frame. When those constants change, the pictures have to be drawn
    // again.
    const Vec2 foot = attack ? V::ATTACK_ROOT : V::RUN_ROOT;
    const Vec2 hand = attack ? V::ATTACK_GRIPS[size_t(f)] : V::RUN_GRIPS[size_t(f)];
    // A run goes through one full sine over its frames, so the last leads back into the first; an
    // attack keeps its feet planted wide.
    const double stride = attack ? 0.8 : std::sin(f * 2.0 * PI / V::NATIVE_FRAMES);
    // The attack leans back in frame 1, throws itself forward in frames 2 to 4 and is nearly
    // upright in the others.
    const double lean = attack ? (f >= 2 && f <= 4 ? 0.8 : f == 1 ? -0.6 : 0.2) : 0.5;
    figure(img, foot, hand, stride, lean);
    if (!frame_tabs)
        return img;
    const Vec2i tab{int(foot.x) + NATIVE_TAB_FROM_FOOT.x, int(foot.y) + NATIVE_TAB_FROM_FOOT.y};
    img.fill_rect(Rect2i{tab.x - 1, tab.y - 1, FRAME_TAB_SIDE + 2, FRAME_TAB_SIDE + 2}, OUTLINE);
    // Attack frames use tab colours from 8 up, so one lookup tells both the move and the frame.
    // That holds while a move has no more than eight frames.
    img.fill_rect(Rect2i{tab.x, tab.y, FRAME_TAB_SIDE, FRAME_TAB_SIDE}, tab_colour(f + (attack ? 8 : 0)));
    return img;
}

Image arc_frame(int frame, bool frame_tabs) {
    Image img(ARC_SIDE, ARC_SIDE);
    const Pen pen{img};
    // Growth is counted in ninths: 0.11 for frame 0 and 1 for frame 8. The frame is not clamped
    // here, so the caller keeps it in range.
    const double grow = (frame + 1) / 9.0;
    const float fade = float(1.0 - 0.06 * frame);
    for (int s = 0; s <= 40; ++s) {
        const double t = s / 40.0, a = -1.3 + 2.6 * t;
        // Thickest in the middle of the arc and one pixel at its ends; in frame 8 the middle is 21
        // pixels wide. The dark halo is painted at w / 2 + 1 and the bright core at w / 3, so the
        // halo shows on both sides.
        const double w = (6.0 + 14.0 * grow) * std::sin(PI * t) + 1.0;
        const Vec2 p(float(48 + 34 * std::cos(a)), float(48 + 34 * std::sin(a)));
        pen.disc(p.x, p.y, w / 2.0 + 1.0, EMBER.darkened(0.35f).with_alpha(fade));
        pen.disc(p.x, p.y, w / 3.0, EMBER.lightened(0.5f).with_alpha(fade));
    }
    pen.disc(60, 48, 6.0 * grow + 2.0, Color(1.0f, 0.95f, 0.8f, fade));
    // Painted last, so no part of the arc can cover the tab that is read back.
    if (frame_tabs)
        pen.tab(frame);
    return img;
}

Image mimic_frame(int jaw, bool frame_tabs) {
    const int j = std::clamp(jaw, 0, 3);
    Image img(MIMIC_SIDE, MIMIC_SIDE);
    const Pen pen{img};
    // Everything is measured from the view's pivot, so the box stands on the same spot for every
    // jaw.
    const int foot = int(FrontMimicView::FRONT_PIVOT.y), cx = int(FrontMimicView::FRONT_PIVOT.x);
    const Color body = Color::bytes(0x64, 0x44, 0x2a);
    // The box faces the viewer; the lid rises with the jaw and shows the teeth and the dark mouth.
    img.fill_rect(Rect2i{cx - 34, foot - 40, 68, 40}, OUTLINE);
    img.fill_rect(Rect2i{cx - 32, foot - 38, 64, 37}, body);
    img.fill_rect(Rect2i{cx - 32, foot - 30, 64, 5}, CHEST_BAND);
    img.fill_rect(Rect2i{cx - 4, foot - 34, 8, 10}, Color::bytes(0xc8, 0x9b, 0x45));
    // Eight pixels per step. For jaw 2 the lift is 16: the mouth fills the rows from foot - 56 to
    // foot - 40 and the lid starts at foot - 74. A closed jaw has no gap, so mouth and teeth are
    // left out.
    const int lift = 8 * j;
    if (j > 0) {
        img.fill_rect(Rect2i{cx - 30, foot - 40 - lift, 60, lift}, Color::bytes(0x2a, 0x0c, 0x10));
        for (int t = 0; t < 6; ++t)
            pen.line(cx - 26 + t * 10, foot - 40 - lift, cx - 23 + t * 10, foot - 40 - lift + 6, 3.0,
                     Color::bytes(0xe8, 0xe0, 0xc8));
    }
    // The lid follows the teeth because it reaches two pixels into the gap and so hides their
    // roots.
    img.fill_rect(Rect2i{cx - 36, foot - 58 - lift, 72, 20}, OUTLINE);
    img.fill_rect(Rect2i{cx - 34, foot - 56 - lift, 68, 16}, body.lightened(0.1f));
    img.fill_rect(Rect2i{cx - 34, foot - 50 - lift, 68, 4}, CHEST_BAND);
    img.fill_rect(Rect2i{cx - 12, foot - 1, 24, 3}, WOOD_DARK);
    if (frame_tabs)
        pen.tab(j, cx + MIMIC_TAB_FROM_FOOT.x, foot + MIMIC_TAB_FROM_FOOT.y);
    return img;
}

// Both documents are read before anything is saved, so a missing one leaves the root untouched.
// After that the first failure ends the work and the pictures already saved stay. Files from an
// earlier run are overwritten.
std::string write(const std::string &source_data, const std::string &root, bool frame_tabs) {
    std::string failed;
    const std::optional<Dict> catalogue = read_doc(source_data, SWORDS, failed);
    if (!catalogue)
        return failed;
    const std::optional<Dict> looks = read_doc(source_data, EVENT_LOOKS, failed);
    if (!looks)
        return failed;
    // One Writer for everything below. The view classes' own pictures go first, so a document that
    // names one of those paths cannot replace it.
    Writer out{root, {}};
    for (int i = 0; i < ComboHeroView::NATIVE_FRAMES; ++i) {
        for (const auto &[path, img] :
             {std::pair{ComboHeroView::run_frame_path(i), native_frame(false, i, frame_tabs)},
              std::pair{ComboHeroView::attack_frame_path(i), native_frame(true, i, frame_tabs)}})
            if (std::string f = out.save(path, img); !f.empty())
                return f;
    }
    for (const auto &[path, img] :
         {std::pair{std::string(ComboHeroView::MELEE_TRAIL_SHEET), trail_sheet()},
          std::pair{std::string(ComboHeroView::MELEE_CONTACT_SHEET), contact_sheet()}})
        if (std::string f = out.save(path, img); !f.empty())
            return f;
    for (int i = 0; i < ArcSkillView::ARC_FRAME_COUNT; ++i)
        if (std::string f = out.save(ArcSkillView::arc_frame_path(i), arc_frame(i, frame_tabs)); !f.empty())
            return f;
    // The place in the view's list is the jaw step, so the list has to run from closed to open.
    for (size_t i = 0; i < FrontMimicView::FRONT_FRAMES.size(); ++i)
        if (std::string f = out.save(FrontMimicView::FRONT_FRAMES[i], mimic_frame(int(i), frame_tabs));
            !f.empty())
            return f;
    if (std::string f = write_swords(out, *catalogue); !f.empty())
        return f;
    return write_looks(out, *looks);
}

int run(const std::string &source_data, const std::string &root, bool frame_tabs) {
    if (std::string failed = write(source_data, root, frame_tabs); !failed.empty()) {
        std::fprintf(stderr, "artgen: %s\n", failed.c_str());
        return 1;
    }
    // Reached only when every picture is saved; a run that failed leaves the stamp as it was.
    RealFileSystem files(root);
    if (FileResult stamped = files.write_text(STAMP, "combo\n"); !stamped) {
        std::fprintf(stderr, "artgen: %s\n", stamped.error.c_str());
        return 1;
    }
    return 0;
}

} // namespace artgen_combo
