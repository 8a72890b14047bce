/*
 * Turns style boxes into canvas draw calls. The flat box does the most work: it builds rounded
 * outlines of equal point count, fills them as fans, joins them as rings and sends everything as
 * one triangle mesh. Alongside the mesh it gathers a key of all values that shape the plate and
 * the middle area where its look repeats, and attaches both to the draw. The texture, line and
 * custom boxes pass their expanded rectangle on to the canvas or to a callback.
 */
#include "engine/style_box.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

// Each side is chosen alone, and zero counts as set. With a border of 3 all round and content
// margins of 8, -1, 0, -1 (left, top, right, bottom), the result is 8, 3, 0, 3.
Sides StyleBox::content_margins() const {
    Sides own = own_content_margins();
    return {content_.left >= 0 ? content_.left : own.left, content_.top >= 0 ? content_.top : own.top,
            content_.right >= 0 ? content_.right : own.right,
            content_.bottom >= 0 ? content_.bottom : own.bottom};
}

std::vector<Vec2> rounded_rect_outline(const Rect2 &rect, const std::array<Vec2, 4> &radii_in, int detail) {
    // The clamp keeps the division by detail below valid and limits an outline to 4 * 65 points.
    // Callers that pair outlines must pass the same detail to both.
    detail = std::clamp(detail, 1, 64);
    const float w = std::max(0.0f, rect.size.x), h = std::max(0.0f, rect.size.y);
    std::array<Vec2, 4> radii;
    for (int i = 0; i < 4; ++i)
        radii[i] = Vec2(std::max(0.0f, radii_in[i].x), std::max(0.0f, radii_in[i].y));
    // Corners on one side never overlap: all radii shrink together until they fit.
    float f = 1;
    // One factor serves all corners and both axes, so the corners keep their proportions. On a
    // side of 10 with radii 8 and 12, f becomes 0.5 and they shrink to 4 and 6; a side of 0 brings
    // every radius to 0.
    auto limit = [&](float side, float a, float b) {
        if (a + b > side && a + b > 0)
            f = std::min(f, side / (a + b));
    };
    limit(w, radii[0].x, radii[1].x);
    limit(w, radii[3].x, radii[2].x);
    limit(h, radii[0].y, radii[3].y);
    limit(h, radii[1].y, radii[2].y);
    for (Vec2 &r : radii)
        r = r * f;

    const float x0 = rect.position.x, y0 = rect.position.y, x1 = x0 + w, y1 = y0 + h;
    const Vec2 centres[4] = {{x0 + radii[0].x, y0 + radii[0].y},
                             {x1 - radii[1].x, y0 + radii[1].y},
                             {x1 - radii[2].x, y1 - radii[2].y},
                             {x0 + radii[3].x, y1 - radii[3].y}};
    constexpr float PI = std::numbers::pi_v<float>;
    // With y pointing down, growing angles run clockwise on screen. For a top-left radius of 4 at
    // the origin the centre is (4, 4), the first point (0, 4) and the last (4, 0).
    const float starts[4] = {PI, 1.5f * PI, 0, 0.5f * PI};
    std::vector<Vec2> out;
    out.reserve(size_t(4 * (detail + 1)));
    for (int c = 0; c < 4; ++c) {
        // Both ends of the arc are included, so the straight sides arise from joining one corner's
        // last point to the next corner's first.
        for (int i = 0; i <= detail; ++i) {
            float a = starts[c] + 0.5f * PI * float(i) / float(detail);
            out.emplace_back(centres[c].x + std::cos(a) * radii[c].x,
                             centres[c].y + std::sin(a) * radii[c].y);
        }
    }
    return out;
}

namespace {

// Triangles of one plate, built by hand so each vertex carries its own colour (soft edges fade).
struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<int> indices;

    Mesh() {
        // A rounded plate with a border, a soft edge and a shadow.
        vertices.reserve(256);
        indices.reserve(1024);
    }

    // Uses the average of the points as the hub, which suits convex outlines such as the rounded
    // rectangles here. Indices start at base because several shapes share one mesh, and the modulo
    // closes the last triangle onto the first point.
    void fan(const std::vector<Vec2> &outline, Color c) {
        if (outline.size() < 3)
            return;
        Vec2 centre;
        for (Vec2 p : outline)
            centre += p;
        centre = centre / float(outline.size());
        int base = int(vertices.size());
        vertices.push_back({centre, c, {}});
        for (Vec2 p : outline)
            vertices.push_back({p, c, {}});
        int n = int(outline.size());
        indices.reserve(indices.size() + size_t(3 * n));
        for (int i = 0; i < n; ++i) {
            indices.push_back(base);
            indices.push_back(base + 1 + i);
            indices.push_back(base + 1 + (i + 1) % n);
        }
    }

    // The band between two outlines of the same point count.
    void ring(const std::vector<Vec2> &outer, Color outer_color, const std::vector<Vec2> &inner,
              Color inner_color) {
        // Points are joined by position in the list, so outlines of different length cannot be
        // paired and add nothing.
        if (outer.size() != inner.size() || outer.size() < 3)
            return;
        int base = int(vertices.size());
        int n = int(outer.size());
        for (int i = 0; i < n; ++i) {
            vertices.push_back({outer[i], outer_color, {}});
            vertices.push_back({inner[i], inner_color, {}});
        }
        indices.reserve(indices.size() + size_t(6 * n));
        for (int i = 0; i < n; ++i) {
            // Outer points sit at even offsets from base and inner ones at odd, so a and a + 1 are
            // one pair and b and b + 1 the next. Each step makes two triangles; 36 points give 72
            // vertices and 216 indices.
            const int a = base + 2 * i, b = base + 2 * ((i + 1) % n);
            for (int k : {a, b, a + 1, b, b + 1, a + 1})
                indices.push_back(k);
        }
    }

    // The look belongs to the last draw, so it is set straight after draw_geometry and skipped
    // when nothing was drawn.
    void flush(Canvas &canvas, const Rect2 &bounds, std::string look, const Rect2 &middle) {
        if (!indices.empty()) {
            canvas.draw_geometry(DrawKind::Polygon, vertices, indices, nullptr, bounds, Rect2());
            canvas.set_last_look(std::move(look), middle);
        }
        vertices.clear();
        indices.clear();
    }
};

// Where a plate's look repeats: between the corners, where every edge runs along the sides, the
// columns are alike and so are the rows. Every outline's corners count (fill, border, soft edge,
// shadow); the fans' spokes only part triangles of one colour.
struct Middle {
    // The infinite starts let the first outline set each limit; later ones can only narrow the
    // area.
    float left = -INFINITY, right = INFINITY, top = -INFINITY, bottom = INFINITY;

    // An outline of `rounded_rect_outline`: its points by corner, clockwise from the top left.
    void add(const std::vector<Vec2> &outline) {
        // Relies on equal point counts per corner: 36 points make 9 each, so points 0 to 8 are the
        // top left. The loop test on per_corner prevents a division by zero for fewer than four
        // points.
        const size_t per_corner = outline.size() / 4;
        for (size_t i = 0; per_corner > 0 && i < outline.size(); ++i) {
            const size_t corner = i / per_corner;
            const Vec2 p = outline[i];
            if (corner == 0 || corner == 3)
                left = std::max(left, p.x);
            else
                right = std::min(right, p.x);
            if (corner == 0 || corner == 1)
                top = std::max(top, p.y);
            else
                bottom = std::min(bottom, p.y);
        }
    }
    // A plate from 0 to 100 across and 0 to 40 down with radius 8 gives a middle at (8, 8) of size
    // 84 by 24. Where corners meet or overlap the size is 0, and with no outline added the result
    // is an empty rectangle.
    Rect2 rect() const {
        if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom))
            return {};
        return Rect2(left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top));
    }
};

// A radius of 6 grown by 2 becomes 8, which keeps the grown arc around the same centre. A radius
// of 0 stays 0 whatever the growth.
std::array<Vec2, 4> uniform_radii(const std::array<float, 4> &r, float grow) {
    std::array<Vec2, 4> out;
    for (int i = 0; i < 4; ++i) {
        float v = r[i] > 0 ? std::max(0.0f, r[i] + grow) : 0.0f;
        out[i] = Vec2(v, v);
    }
    return out;
}

// Everything that shapes a flat plate, by value, with its size: two plates of equal keys have the
// same triangles relative to their bounds' corner.
class LookKey {
public:
    explicit LookKey(char kind) { key_ += kind; }
    // Every number takes the same count of raw bytes, so neighbouring values cannot run together.
    // The order of the calls is part of the key, and even slightly different floats give different
    // keys.
    LookKey &add(float v) {
        if (v == 0.0f)
            v = 0.0f; // -0 and 0 draw alike
        key_.append(reinterpret_cast<const char *>(&v), sizeof v);
        return *this;
    }
    LookKey &add(Color c) { return add(c.r).add(c.g).add(c.b).add(c.a); }
    LookKey &add(Vec2 v) { return add(v.x).add(v.y); }
    std::string take() { return std::move(key_); }

private:
    std::string key_;
};

} // namespace

// Triangles are added from back to front: shadow, fill, border, soft edge. All outlines use one
// detail, which ring needs to pair them, and each one drawn must also go into middle or the
// repeating area would reach into a corner.
void StyleBoxFlat::draw(Canvas &canvas, const Rect2 &rect) const {
    const Rect2 plate = drawn_rect(rect);
    if (plate.empty())
        return;
    const int detail = std::max(1, corner_detail);
    const std::array<Vec2, 4> radii = uniform_radii(corner_radius, 0);
    const float soft = anti_aliased ? 1.0f : 0.0f;
    Mesh mesh;
    Middle middle;

    // Without size or offset the shadow would lie exactly under the plate, so it is left out.
    if (shadow_color.a > 0 && (shadow_size > 0 || shadow_offset != Vec2())) {
        Rect2 s(plate.position + shadow_offset, plate.size);
        std::vector<Vec2> inner = rounded_rect_outline(s, radii, detail);
        mesh.fan(inner, shadow_color);
        middle.add(inner);
        if (shadow_size > 0) {
            std::vector<Vec2> outer =
                rounded_rect_outline(s.grown(shadow_size), uniform_radii(corner_radius, shadow_size), detail);
            // Corners without a radius still fade round, so the shadow has no hard diagonal seams.
            mesh.ring(outer, shadow_color.with_alpha(0), inner, shadow_color);
            middle.add(outer);
        }
    }

    Sides bw(std::max(0.0f, border_width.left), std::max(0.0f, border_width.top),
             std::max(0.0f, border_width.right), std::max(0.0f, border_width.bottom));
    const bool has_border = bw.horizontal() + bw.vertical() > 0 && border_color.a > 0;
    std::vector<Vec2> outer = rounded_rect_outline(plate, radii, detail);
    middle.add(outer);
    if (has_border) {
        Rect2 inner_rect = inset(plate, bw);
        // Each axis loses the width of its own border, so unequal borders give elliptical inner
        // corners: radius 10 with left 4 and top 2 gives (6, 8). A border wider than the radius
        // gives a negative value, which rounded_rect_outline raises to 0, a square corner.
        std::array<Vec2, 4> inner_radii = {Vec2(radii[0].x - bw.left, radii[0].y - bw.top),
                                           Vec2(radii[1].x - bw.right, radii[1].y - bw.top),
                                           Vec2(radii[2].x - bw.right, radii[2].y - bw.bottom),
                                           Vec2(radii[3].x - bw.left, radii[3].y - bw.bottom)};
        std::vector<Vec2> inner = rounded_rect_outline(inner_rect, inner_radii, detail);
        middle.add(inner);
        // The fill stops at the inner outline rather than running under the border, so a
        // translucent border does not mix with bg_color.
        if (draw_center && bg_color.a > 0 && !inner_rect.empty())
            mesh.fan(inner, bg_color);
        mesh.ring(outer, border_color, inner, border_color);
    } else if (draw_center && bg_color.a > 0) {
        mesh.fan(outer, bg_color);
    }
    if (soft > 0 && (has_border || (draw_center && bg_color.a > 0))) {
        // The fade continues whatever colour meets the plate's rim, so that no seam shows between
        // them.
        Color edge = has_border ? border_color : bg_color;
        std::vector<Vec2> fade =
            rounded_rect_outline(plate.grown(soft), uniform_radii(corner_radius, soft), detail);
        mesh.ring(fade, edge.with_alpha(0), outer, edge);
        middle.add(fade);
    }
    Rect2 bounds = plate.grown(soft);
    // The bounds must also take in the shadow, which can reach beyond the plate on any side.
    if (shadow_color.a > 0)
        bounds = bounds.merged(Rect2(plate.position + shadow_offset, plate.size).grown(shadow_size));
    // The size goes in but the position does not, so equal plates in different places share a key.
    // A new field that changes the triangles must be added here, or plates that look different
    // would get the same key.
    LookKey key('f');
    key.add(plate.size).add(bg_color).add(draw_center ? 1.0f : 0.0f);
    key.add(border_width.left).add(border_width.top).add(border_width.right).add(border_width.bottom);
    key.add(border_color).add(float(detail)).add(soft);
    for (float r : corner_radius)
        key.add(r);
    key.add(shadow_color).add(shadow_size).add(shadow_offset);
    mesh.flush(canvas, bounds, key.take(), middle.rect());
}

void StyleBoxTexture::draw(Canvas &canvas, const Rect2 &rect) const {
    if (!texture)
        return;
    canvas.draw_nine_slice(texture, drawn_rect(rect), region, to_margins(texture_margins), horizontal,
                           vertical, draw_center, modulate);
}

// Only the axis across the line is raised, and to the larger value, not the sum: a horizontal line
// of thickness 3 needs height 3 without margins and still 4 with margins totalling 4.
Vec2 StyleBoxLine::minimum_size() const {
    Vec2 m = StyleBox::minimum_size();
    return vertical ? Vec2(std::max(m.x, thickness), m.y) : Vec2(m.x, std::max(m.y, thickness));
}

void StyleBoxLine::draw(Canvas &canvas, const Rect2 &rect) const {
    if (thickness <= 0 || color.a <= 0)
        return;
    Rect2 r = drawn_rect(rect);
    // Flooring puts the line's near edge on a whole unit: in a height of 15 from 0, thickness 2
    // starts at 6, not 6.5. Along its length, 100 with grow_begin 5 and grow_end -10 runs from -5
    // for 95.
    Rect2 line = vertical ? Rect2(std::floor(r.center().x - thickness / 2), r.top() - grow_begin, thickness,
                                  r.size.y + grow_begin + grow_end)
                          : Rect2(r.left() - grow_begin, std::floor(r.center().y - thickness / 2),
                                  r.size.x + grow_begin + grow_end, thickness);
    // Negative growth can use up the whole length, which leaves nothing to draw.
    if (!line.empty())
        canvas.draw_rect(line, color);
}

Vec2 StyleBoxCustom::minimum_size() const {
    Vec2 m = StyleBox::minimum_size();
    return {std::max(m.x, min_size.x), std::max(m.y, min_size.y)};
}

void StyleBoxCustom::draw(Canvas &canvas, const Rect2 &rect) const {
    // Calling an empty std::function throws, so a box without a painter draws nothing. The painter
    // gets the rectangle with the expand margins applied.
    if (painter)
        painter(canvas, drawn_rect(rect));
}
