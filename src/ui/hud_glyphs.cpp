// Drawn stand-ins of the battle HUD's pictures.

#include "ui/hud_glyphs.h"

#include "engine/canvas.h"
#include "engine/widgets.h"
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Paints small pictures from lines, circles and polygons. DrawnGlyph takes its kind and colour
// when made and places its shapes in the largest square centred in the control. GearPaint draws
// its texture if it has one, else a toothed ring, around an origin moved to the control's centre.
// Its angle reaches the screen through the control's rotation and its tint through a redraw, so
// both are changed by their setters.
DrawnGlyph::DrawnGlyph(std::string name, Kind kind, Color color)
    : Control(std::move(name)), kind_(kind), color_(color) {
    set_mouse_filter(MouseFilter::Ignore);
}

// The search is case-sensitive and covers the whole path, folders included. A path holding both
// words gives the skull, because that test comes first.
DrawnGlyph::Kind DrawnGlyph::kind_for(std::string_view path) {
    if (path.find("skull") != std::string_view::npos)
        return Kind::Skull;
    if (path.find("map") != std::string_view::npos)
        return Kind::FoldedMap;
    return Kind::Hourglass;
}

void DrawnGlyph::draw(Canvas &canvas) {
    const Vec2 s = size();
    const float side = std::min(s.x, s.y);
    if (side <= 0)
        return;
    const Vec2 o((s.x - side) / 2, (s.y - side) / 2);
    // Maps 0..1 across the square to control units: in a 60 by 40 control, side is 40 and o is
    // (10, 0), so at(0.5, 0.5) is (30, 20).
    auto at = [&](float x, float y) { return o + Vec2(x * side, y * side); };
    const Color ink(0.03f, 0.03f, 0.04f, 0.9f);
    switch (kind_) {
    case Kind::Hourglass: {
        const Vec2 glass[] = {at(0.2f, 0.1f), at(0.8f, 0.1f), at(0.5f, 0.5f),
                              at(0.8f, 0.9f), at(0.2f, 0.9f), at(0.5f, 0.5f)};
        // The wider ink stroke has to come first to show as a rim: at side 50 it is 6 wide under a
        // 3 wide one, which leaves 1.5 on each side.
        canvas.draw_polyline(glass, ink, std::max(2.0f, side * 0.12f), true);
        canvas.draw_polyline(glass, color_, std::max(1.0f, side * 0.06f), true);
        const Vec2 sand[] = {at(0.32f, 0.84f), at(0.68f, 0.84f), at(0.5f, 0.62f)};
        canvas.draw_colored_polygon(sand, color_);
        break;
    }
    case Kind::Skull: {
        canvas.draw_circle(at(0.5f, 0.42f), side * 0.34f, color_);
        canvas.draw_rect(Rect2(at(0.3f, 0.55f), Vec2(side * 0.4f, side * 0.3f)), color_);
        canvas.draw_circle(at(0.37f, 0.44f), side * 0.09f, ink);
        canvas.draw_circle(at(0.63f, 0.44f), side * 0.09f, ink);
        for (float x : {0.4f, 0.5f, 0.6f})
            canvas.draw_line(at(x, 0.7f), at(x, 0.85f), ink, std::max(1.0f, side * 0.04f));
        break;
    }
    case Kind::FoldedMap: {
        // Three panels folded like a map, in 2 px lines.
        const Vec2 outline[] = {at(0.08f, 0.22f), at(0.36f, 0.12f), at(0.64f, 0.22f), at(0.92f, 0.12f),
                                at(0.92f, 0.78f), at(0.64f, 0.88f), at(0.36f, 0.78f), at(0.08f, 0.88f)};
        canvas.draw_polyline(outline, color_, 2, true);
        canvas.draw_line(at(0.36f, 0.12f), at(0.36f, 0.78f), color_, 2);
        canvas.draw_line(at(0.64f, 0.22f), at(0.64f, 0.88f), color_, 2);
        break;
    }
    case Kind::Padlock: {
        const float lock = side / 3;
        const Vec2 c = o + Vec2(side / 2, side / 2);
        // At side 90, lock is 30: the body is 30 by 18 with its top 3 above the centre, and the
        // shackle, an arc of radius 9, stands on that top edge.
        const Rect2 body(c + Vec2(-lock / 2, -lock * 0.1f), Vec2(lock, lock * 0.6f));
        canvas.draw_arc(Vec2(c.x, body.position.y), lock * 0.3f, float(std::numbers::pi),
                        float(2 * std::numbers::pi), 13, color_, 2);
        for (float x : {c.x - lock * 0.3f, c.x + lock * 0.3f})
            canvas.draw_line(Vec2(x, body.position.y), Vec2(x, body.position.y + 1), color_, 2);
        canvas.draw_rect(body, ui_kit::MUTED);
        canvas.draw_circle(c + Vec2(0, lock * 0.18f), std::max(1.0f, lock * 0.08f), ink);
        break;
    }
    case Kind::Plus:
    case Kind::Minus: {
        const Vec2 c = o + Vec2(side / 2, side / 2);
        // These strokes do not scale, so in a square with a side below 16 they reach past its
        // edges.
        canvas.draw_line(c - Vec2(8, 0), c + Vec2(8, 0), color_, 2);
        if (kind_ == Kind::Plus)
            canvas.draw_line(c - Vec2(0, 8), c + Vec2(0, 8), color_, 2);
        break;
    }
    }
}

GearPaint::GearPaint(TextureRef art_, std::string name) : Control(std::move(name)), art(std::move(art_)) {
    set_mouse_filter(MouseFilter::Ignore);
}

// The gear turns about its centre wherever it is placed and however it is sized.
void GearPaint::on_resized() {
    set_pivot(size() / 2);
}

// No redraw is needed, since draw does not read `turn`. Writing that field directly would
// therefore not move the picture.
void GearPaint::set_turn(float radians) {
    if (radians == turn)
        return;
    turn = radians;
    set_pivot(size() / 2);
    set_rotation(turn);
}

void GearPaint::set_tint(Color c) {
    if (c == tint)
        return;
    tint = c;
    queue_redraw();
}

void GearPaint::draw(Canvas &canvas) {
    const Vec2 s = size();
    if (s.x <= 0 || s.y <= 0)
        return;
    const Transform2D before = canvas.transform();
    canvas.set_transform(before * Transform2D::translation(s / 2));
    if (art) {
        // The placement is measured from the control's corner, so s / 2 is taken off to suit the
        // centred origin.
        const PicturePlacement place =
            place_picture(StretchMode::KeepAspectCentered, s, Rect2(Vec2(), art->size()));
        canvas.draw_texture_region(art, Rect2(place.dest.position - s / 2, place.dest.size), place.source,
                                   tint);
    } else {
        // With r = 20, ring is 14.4 and the band, of radius 12 and width 4.8, covers 9.6 to 14.4.
        // The teeth start at 13.4, one unit inside its outer edge so that no gap shows, and end at
        // 20.
        const float r = std::min(s.x, s.y) / 2;
        const float ring = r * 0.72f;
        const Color body = tint;
        for (int i = 0; i < 8; ++i) {
            const float a = float(i) * std::numbers::pi_v<float> / 4;
            const Vec2 dir(std::cos(a), std::sin(a));
            const Vec2 side(-dir.y, dir.x);
            const float half = r * 0.16f;
            const Vec2 tooth[] = {dir * (ring - 1) + side * half, dir * r + side * half * 0.8f,
                                  dir * r - side * half * 0.8f, dir * (ring - 1) - side * half};
            canvas.draw_colored_polygon(tooth, body);
        }
        canvas.draw_arc(Vec2(), ring - r * 0.12f, 0, 2 * std::numbers::pi_v<float>, 33, body, r * 0.24f);
        canvas.draw_circle(Vec2(), r * 0.16f, body);
    }
    canvas.set_transform(before);
}
