/*
 * Turns a stat's kind into one of six glyphs and paints it with plain shapes: disc, rim, then
 * glyph. The kind is kept as text and looked up at draw time, so a change of kind needs only a
 * redraw. Coordinates are in the 64-unit design square and scaled by one factor.
 */
#include "ui/growth_stat_icon.h"

#include "engine/canvas.h"

#include <algorithm>
#include <array>

GrowthStatIcon::GrowthStatIcon(std::string kind, std::string name)
    : Control(std::move(name)), kind_(std::move(kind)) {
    set_mouse_filter(MouseFilter::Ignore);
}

void GrowthStatIcon::set_kind(std::string kind) {
    if (kind == kind_)
        return;
    kind_ = std::move(kind);
    queue_redraw();
}

GrowthStatIcon::Glyph GrowthStatIcon::glyph_of(std::string_view kind) {
    if (kind == "attack")
        return Glyph::Sword;
    if (kind == "health")
        return Glyph::Heart;
    if (kind == "defense")
        return Glyph::Shield;
    if (kind == "crit_chance")
        return Glyph::Target;
    if (kind == "crit_multiplier")
        return Glyph::Bolt;
    // The constructor's default kind, "level", ends here as well.
    return Glyph::Arrow;
}

void GrowthStatIcon::draw(Canvas &canvas) {
    // A 96 × 48 control gives 48 / 64 = 0.75: the disc's centre lands at (24, 24) with radius 21,
    // and the right half stays empty.
    const float k = std::min(size().x, size().y) / DESIGN;
    if (k <= 0)
        return;
    auto at = [k](float x, float y) { return Vec2(x * k, y * k); };
    // Takes design units, width included, and scales them itself; direct canvas calls below must
    // apply at() and k on their own.
    auto line = [&](Vec2 a, Vec2 b, float width, Color c) {
        canvas.draw_line(at(a.x, a.y), at(b.x, b.y), c, width * k);
    };
    canvas.draw_circle(at(32, 32), 28 * k, DISC, 48);
    // A 2-wide stroke at radius 27 covers 26 to 28, so the rim ends flush with the disc.
    canvas.draw_arc(at(32, 32), 27 * k, 0, 6.2831853f, 49, RIM, 2 * k);
    switch (glyph_of(kind_)) {
    case Glyph::Sword:
        // The long stroke is the blade, the short one the guard crossing it near the lower end.
        line({18, 46}, {45, 17}, 6, GLYPH);
        line({17, 32}, {31, 46}, 4, GLYPH);
        break;
    case Glyph::Heart: {
        // Two overlapping circles make the lobes; the triangle closes them to a point at (32, 49).
        canvas.draw_circle(at(24, 26), 10 * k, GLYPH);
        canvas.draw_circle(at(40, 26), 10 * k, GLYPH);
        const std::array<Vec2, 3> tip = {at(15, 29), at(49, 29), at(32, 49)};
        canvas.draw_colored_polygon(tip, GLYPH);
        break;
    }
    case Glyph::Shield: {
        const std::array<Vec2, 6> shield = {at(15, 19), at(32, 14), at(49, 19),
                                            at(45, 39), at(32, 50), at(19, 39)};
        canvas.draw_colored_polygon(shield, GLYPH);
        // Drawn in the disc's colour, so it reads as a slot cut into the shield.
        line({32, 20}, {32, 42}, 4, DISC);
        break;
    }
    case Glyph::Target:
        canvas.draw_arc(at(32, 32), 17 * k, 0, 6.2831853f, 41, GLYPH, 3 * k);
        canvas.draw_circle(at(32, 32), 5 * k, GLYPH);
        // The four ticks cross the ring, running from 13 to 24 units off the centre, within the
        // disc's 28.
        line({32, 19}, {32, 8}, 3, GLYPH);
        line({32, 45}, {32, 56}, 3, GLYPH);
        line({19, 32}, {8, 32}, 3, GLYPH);
        line({45, 32}, {56, 32}, 3, GLYPH);
        break;
    case Glyph::Bolt: {
        const std::array<Vec2, 6> bolt = {at(36, 12), at(18, 36), at(30, 36),
                                          at(27, 52), at(47, 27), at(34, 27)};
        canvas.draw_colored_polygon(bolt, GLYPH);
        break;
    }
    case Glyph::Arrow:
        line({32, 48}, {32, 17}, 5, GLYPH);
        line({18, 31}, {32, 17}, 5, GLYPH);
        line({46, 31}, {32, 17}, 5, GLYPH);
        break;
    }
}
