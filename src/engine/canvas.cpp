/*
 * Canvas records drawing calls into a DrawList, and replay sends that list to a RenderBackend
 * under a new transform, tint and clip. A drawing method opens a command with begin, appends
 * vertices, indices and key points through the small helpers, and closes it with finish, which
 * counts what was added or drops an empty command. Positions pass through the canvas transform as
 * they are appended, so the list is already in canvas space, while indices count from the
 * command's own first vertex. At replay each command is culled, clipped and coloured anew, and may
 * be drawn from a cached picture or in extra additive passes; the list itself is not changed.
 */
#include "engine/canvas.h"

#include "engine/render_backend.h"

#include <cmath>
#include <numbers>

namespace {

// A tiled fill never emits more quads than this; past it the tiles are stretched to fit.
constexpr int MAX_TILES = 4096;
constexpr float CANVAS_PI = std::numbers::pi_v<float>;

// Odd whole widths sit on the unit square right-below their point; others are centred on it.
Vec2 line_offset(float width) {
    long w = std::lround(width);
    // Widths 1 and 3 give (0.5, 0.5). Width 2 gives none, and neither does 1.2, which rounds to 1
    // but lies more than 1e-4 away from it.
    return (w % 2 == 1 && std::fabs(width - float(w)) < 1e-4f) ? Vec2(0.5f, 0.5f) : Vec2();
}

} // namespace

// The switch has no default, so a compiler that checks enum switches can report a kind left out
// here. The "?" after it is reached only by a value that matches no case.
const char *draw_kind_name(DrawKind kind) {
    switch (kind) {
    case DrawKind::Rect:
        return "rect";
    case DrawKind::RectOutline:
        return "rect_outline";
    case DrawKind::Line:
        return "line";
    case DrawKind::Polyline:
        return "polyline";
    case DrawKind::DashedPolyline:
        return "dashed_polyline";
    case DrawKind::Polygon:
        return "polygon";
    case DrawKind::Circle:
        return "circle";
    case DrawKind::Arc:
        return "arc";
    case DrawKind::Quad:
        return "quad";
    case DrawKind::Texture:
        return "texture";
    case DrawKind::TiledTexture:
        return "tiled_texture";
    case DrawKind::NineSlice:
        return "nine_slice";
    case DrawKind::Text:
        return "text";
    }
    return "?";
}

// Clearing a vector keeps its capacity, so a list that is filled again allocates only once it
// outgrows its earlier size.
void DrawList::clear() {
    vertices.clear();
    indices.clear();
    points.clear();
    commands.clear();
    clips.clear();
    bounds = Rect2();
}

Canvas::Canvas(DrawList &list) : list_(list) {}

// The returned reference points into list_.commands and would dangle after another emplace_back. A
// drawing method must therefore finish one command before it begins the next.
DrawCommand &Canvas::begin(DrawKind kind, Color color, const TextureRef &texture) {
    DrawCommand &cmd = list_.commands.emplace_back();
    cmd.kind = kind;
    cmd.blend = blend_;
    cmd.color = color;
    cmd.texture = texture;
    // The command stores an index into list_.clips, or -1 for no clip. That entry was already cut
    // by the enclosing clips, so one index is enough.
    cmd.clip = clip_stack_.empty() ? -1 : clip_stack_.back();
    cmd.first_vertex = uint32_t(list_.vertices.size());
    cmd.first_index = uint32_t(list_.indices.size());
    cmd.first_point = uint32_t(list_.points.size());
    // The helpers subtract this base to get indices relative to the command, which is how replay
    // reads them next to its own copy of the vertices.
    cmd_vertex_base_ = cmd.first_vertex;
    return cmd;
}

// Closes the command that begin opened. It must come after everything has been appended, because
// the counts are the growth of the three arrays since begin. After a dropped command cmd no longer
// refers to a live element.
void Canvas::finish(DrawCommand &cmd) {
    cmd.vertex_count = uint32_t(list_.vertices.size()) - cmd.first_vertex;
    cmd.index_count = uint32_t(list_.indices.size()) - cmd.first_index;
    cmd.point_count = uint32_t(list_.points.size()) - cmd.first_point;
    // This also serves methods that add points without checking their input: a line of zero length
    // or zero width leaves no triangles, so its command and its points go again. The index array
    // needs no rollback, since nothing was added to it.
    if (cmd.index_count == 0) {
        // Nothing to draw: forget the command and whatever it appended.
        list_.vertices.resize(cmd.first_vertex);
        list_.points.resize(cmd.first_point);
        list_.commands.pop_back();
        return;
    }
    float l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
    for (uint32_t i = cmd.first_vertex; i < cmd.first_vertex + cmd.vertex_count; ++i) {
        const Vec2 &p = list_.vertices[i].pos;
        l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
    }
    Rect2 vb(l, t, r - l, b - t);
    // A rectangle set by the drawing method wins. Lines, polygons and other kinds that leave it at
    // the default get the box of their transformed vertices.
    if (cmd.rect == Rect2())
        cmd.rect = vb;
    // The first command replaces the bounds instead of merging, otherwise the default rectangle at
    // the origin would be drawn into them.
    list_.bounds = list_.commands.size() == 1 ? vb : list_.bounds.merged(vb);
}

void Canvas::vertex(Vec2 local, Color c, Vec2 uv) {
    list_.vertices.push_back({transform_.apply(local), c, uv});
}

// Points describe the shape for backends that ask for them; they take no part in the triangles.
void Canvas::point(Vec2 local) {
    list_.points.push_back(transform_.apply(local));
}

// The indices are relative to the command's first vertex, not to the whole list.
void Canvas::tri(int a, int b, int c) {
    list_.indices.push_back(a);
    list_.indices.push_back(b);
    list_.indices.push_back(c);
}

// Appends the segment from a to b as a rectangle of the given width without end caps. Nothing is
// added for a zero length, which would also divide by zero below.
void Canvas::quad_strip(Vec2 a, Vec2 b, float width, Color c) {
    Vec2 d = b - a;
    float len = d.length();
    if (len <= 0.0f || width <= 0.0f)
        return;
    // The perpendicular is as long as d, so dividing by len and scaling by half the width gives
    // the offset to either side. From (0, 0) to (10, 0) with width 4 the corners lie 2 above and 2
    // below the line.
    Vec2 n = d.perpendicular() * (width * 0.5f / len);
    int i = int(list_.vertices.size() - cmd_vertex_base_);
    vertex(a + n, c);
    vertex(b + n, c);
    vertex(b - n, c);
    vertex(a - n, c);
    tri(i, i + 1, i + 2);
    tri(i, i + 2, i + 3);
}

// Plain fills use this too, with both uv corners at zero. Passing uv0 and uv1 swapped on an axis
// mirrors the picture on that axis.
void Canvas::textured_quad(const Rect2 &d, Vec2 uv0, Vec2 uv1, Color c) {
    int i = int(list_.vertices.size() - cmd_vertex_base_);
    vertex(d.position, c, uv0);
    vertex({d.right(), d.top()}, c, {uv1.x, uv0.y});
    vertex(d.end(), c, uv1);
    vertex({d.left(), d.bottom()}, c, {uv0.x, uv1.y});
    tri(i, i + 1, i + 2);
    tri(i, i + 2, i + 3);
}

void Canvas::draw_rect(const Rect2 &rect_in, Color color, bool filled, float width) {
    Rect2 rect = rect_in.abs();
    if (rect.empty())
        return;
    if (filled) {
        DrawCommand &cmd = begin(DrawKind::Rect, color);
        textured_quad(rect, {}, {}, color);
        point(rect.position);
        point({rect.right(), rect.top()});
        point(rect.end());
        point({rect.left(), rect.bottom()});
        cmd.rect = transform_.apply_rect(rect);
        finish(cmd);
        return;
    }
    if (width <= 0.0f)
        return;
    // Each bar takes at most half the side. A 10 by 4 rectangle with width 3 gets w = 3 and h = 2:
    // the top and bottom bars then cover it fully and the side bars are left out.
    float w = std::min(width, rect.size.x * 0.5f), h = std::min(width, rect.size.y * 0.5f);
    DrawCommand &cmd = begin(DrawKind::RectOutline, color);
    // Four bars inside the rectangle that do not overlap (so a translucent outline stays even).
    textured_quad(Rect2(rect.left(), rect.top(), rect.size.x, h), {}, {}, color);
    textured_quad(Rect2(rect.left(), rect.bottom() - h, rect.size.x, h), {}, {}, color);
    if (rect.size.y > 2 * h) {
        textured_quad(Rect2(rect.left(), rect.top() + h, w, rect.size.y - 2 * h), {}, {}, color);
        textured_quad(Rect2(rect.right() - w, rect.top() + h, w, rect.size.y - 2 * h), {}, {}, color);
    }
    point(rect.position);
    point(rect.end());
    cmd.rect = transform_.apply_rect(rect);
    finish(cmd);
}

// Builds the triangles for lines, polylines and arcs: one strip per segment plus a wedge per
// corner. It needs a command opened by the caller, and adds nothing if fewer than two distinct
// points remain or the width is not positive.
void Canvas::stroke(std::span<const Vec2> pts_in, float width, bool closed, Color c) {
    // Drop repeated points, which have no direction.
    std::vector<Vec2> pts;
    pts.reserve(pts_in.size());
    for (const Vec2 &p : pts_in)
        if (pts.empty() || (p - pts.back()).length_squared() > 1e-12f)
            pts.push_back(p);
    // A closed outline may repeat its first point at the end. The modulo below already leads back
    // to the start, so the repeat would only add a segment without direction.
    if (closed && pts.size() > 2 && (pts.front() - pts.back()).length_squared() <= 1e-12f)
        pts.pop_back();
    if (pts.size() < 2 || width <= 0.0f)
        return;
    // The shift applies to the local copy alone. The points that the callers record stay where
    // they were given.
    Vec2 off = line_offset(width);
    for (Vec2 &p : pts)
        p += off;
    const size_t n = pts.size();
    // Four points make four segments when closed and three when open. Two points make one either
    // way, since closing them would draw the same line twice.
    const size_t segments = closed && n > 2 ? n : n - 1;
    for (size_t s = 0; s < segments; ++s)
        quad_strip(pts[s], pts[(s + 1) % n], width, c);
    // Bevel joins: fill the wedge on the outer side of every corner.
    const float hw = width * 0.5f;
    // The strips of two segments meet at the middle line and leave a gap on the outside of the
    // corner. The triangle spans the corner point and the nearest outer corner of each strip.
    auto join = [&](Vec2 prev, Vec2 at, Vec2 next) {
        Vec2 d0 = (at - prev).normalized(), d1 = (next - at).normalized();
        float turn = d0.cross(d1);
        // Straight on there is no gap. A full reversal also has a cross product near zero and gets
        // no wedge.
        if (std::fabs(turn) < 1e-6f)
            return;
        Vec2 n0 = d0.perpendicular() * hw, n1 = d1.perpendicular() * hw;
        // The outer side is opposite to the turn.
        Vec2 a = turn > 0 ? at - n0 : at + n0;
        Vec2 b = turn > 0 ? at - n1 : at + n1;
        int i = int(list_.vertices.size() - cmd_vertex_base_);
        vertex(at, c);
        vertex(a, c);
        vertex(b, c);
        tri(i, i + 1, i + 2);
    };
    for (size_t k = 1; k + 1 < n; ++k)
        join(pts[k - 1], pts[k], pts[k + 1]);
    // The loop above joined points 1 to n - 2. A closed outline also has corners at its last and
    // first point.
    if (closed && n > 2) {
        join(pts[n - 2], pts[n - 1], pts[0]);
        join(pts[n - 1], pts[0], pts[1]);
    }
}

void Canvas::draw_line(Vec2 from, Vec2 to, Color color, float width) {
    Vec2 pts[2] = {from, to};
    DrawCommand &cmd = begin(DrawKind::Line, color);
    stroke(pts, width, false, color);
    point(from);
    point(to);
    finish(cmd);
}

void Canvas::draw_polyline(std::span<const Vec2> points, Color color, float width, bool closed) {
    DrawCommand &cmd = begin(DrawKind::Polyline, color);
    stroke(points, width, closed, color);
    for (const Vec2 &p : points)
        point(p);
    finish(cmd);
}

void Canvas::draw_dashed_line(Vec2 from, Vec2 to, Color color, float width, float dash, float gap) {
    Vec2 pts[2] = {from, to};
    draw_dashed_polyline(pts, color, width, dash, gap);
}

// Cuts the path into dashes, each a strip of its own, with the pattern running on across the
// corners. With dash 4 and gap 2 on two segments of length 5, the first has a dash from 0 to 4 and
// one unit of gap; the second has the other unit of gap, then a dash from 1 to 5. A dash that
// crosses a corner is two strips, with no wedge between them.
void Canvas::draw_dashed_polyline(std::span<const Vec2> points, Color color, float width, float dash,
                                  float gap) {
    // A negative gap means a gap as long as the dash. Zero is kept and gives dashes that touch.
    if (gap < 0.0f)
        gap = dash;
    if (dash <= 0.0f || points.size() < 2)
        return;
    DrawCommand &cmd = begin(DrawKind::DashedPolyline, color);
    Vec2 off = line_offset(width);
    bool on = true;    // in a dash or in a gap
    float left = dash; // of the current dash or gap
    for (size_t s = 0; s + 1 < points.size(); ++s) {
        Vec2 a = points[s], b = points[s + 1];
        float len = (b - a).length();
        if (len <= 0.0f)
            continue;
        Vec2 dir = (b - a) / len;
        float at = 0.0f;
        // The small tolerance keeps rounding in at from leaving a sliver of a step at the end of a
        // segment.
        while (at < len - 1e-5f) {
            float step = std::min(left, len - at);
            if (on) {
                Vec2 p0 = a + dir * at, p1 = a + dir * (at + step);
                quad_strip(p0 + off, p1 + off, width, color);
                point(p0);
                point(p1);
            }
            at += step;
            left -= step;
            // The state flips only once the current dash or gap is used up. Otherwise left carries
            // its remainder into the next segment.
            if (left <= 1e-5f) {
                on = !on;
                left = on ? dash : gap;
            }
        }
    }
    finish(cmd);
}

// Returns triples of indices into the input span, not into the reduced list of distinct points, so
// the caller can use them with its own vertex array. The result is empty for fewer than three
// distinct points or for almost no area.
std::vector<int> triangulate_polygon(std::span<const Vec2> in) {
    // Work on the distinct points; a closing repeat of the first point is dropped.
    std::vector<int> idx;
    for (int i = 0; i < int(in.size()); ++i)
        if (idx.empty() || (in[i] - in[idx.back()]).length_squared() > 1e-12f)
            idx.push_back(i);
    if (idx.size() > 1 && (in[idx.front()] - in[idx.back()]).length_squared() <= 1e-12f)
        idx.pop_back();
    std::vector<int> out;
    const size_t n = idx.size();
    if (n < 3)
        return out;
    // This sum is twice the signed area. Its sign tells which way the outline runs, and
    // multiplying the turns by it lets the tests below treat both directions alike.
    double area = 0;
    for (size_t i = 0; i < n; ++i)
        area += double(in[idx[i]].cross(in[idx[(i + 1) % n]]));
    if (std::fabs(area) < 1e-9)
        return out;
    const float sign = area > 0 ? 1.0f : -1.0f;
    // Convex (every turn the same way): a fan.
    bool convex = true;
    for (size_t i = 0; i < n && convex; ++i) {
        Vec2 a = in[idx[i]], b = in[idx[(i + 1) % n]], c = in[idx[(i + 2) % n]];
        if ((b - a).cross(c - b) * sign < -1e-6f)
            convex = false;
    }
    // A fan from the first point gives n - 2 triangles: five points make (0, 1, 2), (0, 2, 3) and
    // (0, 3, 4).
    if (convex) {
        for (size_t i = 1; i + 1 < n; ++i)
            out.insert(out.end(), {idx[0], idx[i], idx[i + 1]});
        return out;
    }
    // Ear clipping.
    std::vector<int> v = idx;
    // Points on an edge count as inside, so an ear is not cut while another point of the outline
    // touches it.
    auto inside = [](Vec2 p, Vec2 a, Vec2 b, Vec2 c, float s) {
        return (b - a).cross(p - a) * s >= 0 && (c - b).cross(p - b) * s >= 0 &&
               (a - c).cross(p - c) * s >= 0;
    };
    // Each round clips an ear or drops a point, so n rounds finish it; the bound only stops a bad input.
    const size_t rounds = n + 16;
    size_t from = 0; // the search goes on where the last ear was cut, so it does not rescan the start
    for (size_t round = 0; v.size() > 3 && round < rounds; ++round) {
        bool clipped = false;
        for (size_t k = 0; k < v.size(); ++k) {
            const size_t i = (from + k) % v.size();
            int ia = v[(i + v.size() - 1) % v.size()], ib = v[i], ic = v[(i + 1) % v.size()];
            Vec2 a = in[ia], b = in[ib], c = in[ic];
            float turn = (b - a).cross(c - b) * sign;
            if (turn <= 1e-9f)
                continue; // reflex or flat: not an ear
            bool empty = true;
            for (int j : v) {
                if (j == ia || j == ib || j == ic)
                    continue;
                // A point in the same place as a corner of the ear does not block it. Without
                // this, an outline that passes through one position twice could block its own ears
                // there.
                if (in[j] == a || in[j] == b || in[j] == c)
                    continue;
                if (inside(in[j], a, b, c, sign)) {
                    empty = false;
                    break;
                }
            }
            if (!empty)
                continue;
            out.insert(out.end(), {ia, ib, ic});
            v.erase(v.begin() + long(i));
            // Cutting point i changes the corner at i - 1, which may have just become an ear, so
            // the next search starts there.
            from = i == 0 ? 0 : i - 1;
            clipped = true;
            break;
        }
        if (!clipped) {
            // Self-crossing or degenerate rest: drop a flat point if there is one, else give up.
            bool dropped = false;
            for (size_t i = 0; i < v.size(); ++i) {
                Vec2 a = in[v[(i + v.size() - 1) % v.size()]], b = in[v[i]], c = in[v[(i + 1) % v.size()]];
                if (std::fabs((b - a).cross(c - b)) <= 1e-9f) {
                    v.erase(v.begin() + long(i));
                    dropped = true;
                    break;
                }
            }
            if (!dropped)
                break;
        }
    }
    // The last three points form the final triangle. If the loop gave up with more than three
    // left, only the ears cut so far are returned.
    if (v.size() == 3)
        out.insert(out.end(), {v[0], v[1], v[2]});
    return out;
}

// Fills an outline with one colour or one colour per point. If the number of colours differs from
// the number of points, the first colour is used throughout; if the number of uvs differs, the
// polygon is drawn without its texture.
void Canvas::draw_polygon(std::span<const Vec2> points, std::span<const Color> colors,
                          std::span<const Vec2> uvs, TextureRef texture) {
    if (points.size() < 3 || colors.empty())
        return;
    std::vector<int> tris = triangulate_polygon(points);
    if (tris.empty())
        return;
    bool textured = texture && uvs.size() == points.size();
    DrawCommand &cmd = begin(DrawKind::Polygon, colors[0], textured ? texture : nullptr);
    // Every input point becomes a vertex, even the repeated ones that the triangulation skipped,
    // because the triangle indices count positions in points.
    for (size_t i = 0; i < points.size(); ++i) {
        Color c = colors.size() == points.size() ? colors[i] : colors[0];
        vertex(points[i], c, textured ? uvs[i] : Vec2());
        point(points[i]);
    }
    // These can be copied as they are: point i is vertex i of this command, which is the relative
    // numbering tri uses.
    list_.indices.insert(list_.indices.end(), tris.begin(), tris.end());
    if (textured)
        cmd.source = Rect2(Vec2(), texture->size());
    finish(cmd);
}

void Canvas::draw_circle(Vec2 center, float radius, Color color, int segments) {
    draw_ellipse(center, {radius, radius}, color, segments);
}

// A fan around the centre, with vertex 0 in the middle and the ring from 1 on. The segment count
// is brought into 3 to 1024, so zero or a negative count still draws a triangle.
void Canvas::draw_ellipse(Vec2 center, Vec2 radii, Color color, int segments) {
    if (radii.x <= 0 || radii.y <= 0)
        return;
    segments = std::clamp(segments, 3, 1024);
    DrawCommand &cmd = begin(DrawKind::Circle, color);
    vertex(center, color);
    for (int i = 0; i < segments; ++i) {
        float a = 2 * CANVAS_PI * float(i) / float(segments);
        Vec2 p = center + Vec2(std::cos(a) * radii.x, std::sin(a) * radii.y);
        vertex(p, color);
        point(p);
    }
    // The modulo closes the ring: with 4 segments the last triangle is (0, 4, 1).
    for (int i = 0; i < segments; ++i)
        tri(0, 1 + i, 1 + (i + 1) % segments);
    // The rectangle is that of the true ellipse, which a ring of few segments may not reach on
    // every side.
    cmd.rect = transform_.apply_rect(Rect2(center - radii, radii * 2.0f));
    finish(cmd);
}

// Samples the arc and strokes it as an open polyline, so a full turn is not joined at its ends.
void Canvas::draw_arc(Vec2 center, float radius, float start, float end, int point_count, Color color,
                      float width) {
    if (point_count < 2 || radius <= 0)
        return;
    point_count = std::min(point_count, 4096);
    std::vector<Vec2> pts(static_cast<size_t>(point_count));
    for (int i = 0; i < point_count; ++i) {
        // Dividing by point_count - 1 places points on both ends: 5 points from 0 to pi lie pi / 4
        // apart. This is why fewer than 2 points are refused above.
        float a = start + (end - start) * float(i) / float(point_count - 1);
        pts[size_t(i)] = center + Vec2(std::cos(a), std::sin(a)) * radius;
    }
    DrawCommand &cmd = begin(DrawKind::Arc, color);
    stroke(pts, width, false, color);
    for (const Vec2 &p : pts)
        point(p);
    finish(cmd);
}

void Canvas::draw_quad(const Vec2 (&corners)[4], const Color (&colors)[4]) {
    DrawCommand &cmd = begin(DrawKind::Quad, colors[0]);
    // Keep the winding either way; both triangles share the 0-2 diagonal.
    for (int i = 0; i < 4; ++i) {
        vertex(corners[i], colors[i]);
        point(corners[i]);
    }
    tri(0, 1, 2);
    tri(0, 2, 3);
    finish(cmd);
}

void Canvas::draw_texture(const TextureRef &texture, Vec2 position, Color modulate) {
    if (!texture)
        return;
    draw_texture_rect(texture, Rect2(position, texture->size()), modulate, false);
}

void Canvas::draw_texture_rect(const TextureRef &texture, const Rect2 &dest, Color modulate, bool tile) {
    if (!texture)
        return;
    draw_texture_region(texture, dest, Rect2(Vec2(), texture->size()), modulate, tile);
}

// Draws one source region, stretched or tiled separately on each axis, as a single command. It
// serves both plain textures and the cells of a nine slice. A tile size of zero or less stands for
// the size of the source region, and any zero size draws nothing.
void Canvas::texture_patch(DrawKind kind, const TextureRef &texture, const Rect2 &dest_in,
                           const Rect2 &source_in, Color modulate, bool tile_x, bool tile_y, float tile_w,
                           float tile_h) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0)
        return;
    if (dest_in.size.x == 0 || dest_in.size.y == 0 || source_in.size.x == 0 || source_in.size.y == 0)
        return;
    // A negative destination size mirrors; the source region records the mirroring as a negative size.
    const bool flip_x = (dest_in.size.x < 0) != (source_in.size.x < 0);
    // Two negative sizes cancel out, so an axis is mirrored only when exactly one of destination
    // and source is negative.
    const bool flip_y = (dest_in.size.y < 0) != (source_in.size.y < 0);
    Rect2 dest = dest_in.abs();
    Rect2 src = source_in.abs();
    const Vec2 tex = texture->size();
    DrawCommand &cmd = begin(kind, modulate, texture);
    cmd.rect = transform_.apply_rect(dest);
    cmd.source = src;
    // The region starts at its far edge and runs backwards: x 10 with width 20 is recorded as x 30
    // with width -20.
    if (flip_x)
        cmd.source.position.x += src.size.x, cmd.source.size.x = -src.size.x;
    if (flip_y)
        cmd.source.position.y += src.size.y, cmd.source.size.y = -src.size.y;
    if (tile_w <= 0)
        tile_w = src.size.x;
    if (tile_h <= 0)
        tile_h = src.size.y;
    // The last tile may be a partial one: 100 across 32 wide tiles is 3.125, so 4 tiles. The small
    // subtraction keeps a rounding error on an exact fit from adding an empty looking tile.
    int nx = tile_x ? int(std::ceil(dest.size.x / tile_w - 1e-4f)) : 1;
    int ny = tile_y ? int(std::ceil(dest.size.y / tile_h - 1e-4f)) : 1;
    if (long(nx) * long(ny) > MAX_TILES)
        nx = ny = 1, tile_x = tile_y = false;
    for (int j = 0; j < ny; ++j) {
        float y0 = dest.top() + (tile_y ? j * tile_h : 0.0f);
        float h = tile_y ? std::min(tile_h, dest.bottom() - y0) : dest.size.y;
        // In the example of 100 across 32, the fourth tile is 4 wide and shows 4 / 32 = 0.125 of
        // the source. The same holds for fx below.
        float fy = tile_y ? h / tile_h : 1.0f; // share of the source a cut tile shows
        for (int i = 0; i < nx; ++i) {
            float x0 = dest.left() + (tile_x ? i * tile_w : 0.0f);
            float w = tile_x ? std::min(tile_w, dest.right() - x0) : dest.size.x;
            float fx = tile_x ? w / tile_w : 1.0f;
            // A mirrored picture mirrors the whole rectangle, so tiles are laid from the far side.
            Rect2 cell(flip_x ? dest.right() - (x0 - dest.left()) - w : x0,
                       flip_y ? dest.bottom() - (y0 - dest.top()) - h : y0, w, h);
            // Texels become 0 to 1 coordinates here. The cut by fx and fy comes before the swap,
            // so a cut tile keeps the start of the source even when mirrored.
            Vec2 uv0(src.left() / tex.x, src.top() / tex.y);
            Vec2 uv1((src.left() + src.size.x * fx) / tex.x, (src.top() + src.size.y * fy) / tex.y);
            if (flip_x)
                std::swap(uv0.x, uv1.x);
            if (flip_y)
                std::swap(uv0.y, uv1.y);
            textured_quad(cell, uv0, uv1, modulate);
        }
    }
    point(dest.position);
    point(dest.end());
    finish(cmd);
}

void Canvas::draw_texture_region(const TextureRef &texture, const Rect2 &dest, const Rect2 &source,
                                 Color modulate, bool tile) {
    texture_patch(tile ? DrawKind::TiledTexture : DrawKind::Texture, texture, dest, source, modulate, tile,
                  tile, 0, 0);
}

// Splits source and destination into a 3 by 3 grid and draws each cell through texture_patch, as a
// command of its own. Corners keep their texel size while there is room, edges stretch or tile
// along one axis, and the centre along both. A negative destination size is only normalised, not
// mirrored.
void Canvas::draw_nine_slice(const TextureRef &texture, const Rect2 &dest_in, const Rect2 &source_in,
                             const Margins &m, SliceMode horizontal, SliceMode vertical, bool draw_center,
                             Color modulate) {
    if (!texture)
        return;
    Rect2 dest = dest_in.abs();
    Rect2 src = source_in.empty() ? Rect2(Vec2(), texture->size()) : source_in;
    if (dest.empty() || src.empty())
        return;
    // Source margins in texels, kept inside the region.
    float sl = std::clamp(m.left, 0.0f, src.size.x), sr = std::clamp(m.right, 0.0f, src.size.x - sl);
    // The first margin goes first and the second gets what is left. In a region 10 wide, margins
    // of 8 and 5 become 8 and 2, so the grid lines below never cross.
    float st = std::clamp(m.top, 0.0f, src.size.y), sb = std::clamp(m.bottom, 0.0f, src.size.y - st);
    // Destination margins shrink together when the rectangle is smaller than both corners.
    float dl = sl, dr = sr, dt = st, db = sb;
    // Margins of 8 and 2 in a rectangle 5 wide are scaled by 0.5 to 4 and 1, which leaves no room
    // for the middle column.
    if (dl + dr > dest.size.x) {
        float k = dest.size.x / (dl + dr);
        dl *= k, dr *= k;
    }
    if (dt + db > dest.size.y) {
        float k = dest.size.y / (dt + db);
        dt *= k, db *= k;
    }
    const float sx[4] = {src.left(), src.left() + sl, src.right() - sr, src.right()};
    const float sy[4] = {src.top(), src.top() + st, src.bottom() - sb, src.bottom()};
    const float dx[4] = {dest.left(), dest.left() + dl, dest.right() - dr, dest.right()};
    const float dy[4] = {dest.top(), dest.top() + dt, dest.bottom() - db, dest.bottom()};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1 && !draw_center)
                continue;
            Rect2 d(dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]);
            Rect2 s(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
            // Zero margins and a squeezed out middle give cells without area, which are skipped.
            if (d.size.x <= 0 || d.size.y <= 0 || s.size.x <= 0 || s.size.y <= 0)
                continue;
            bool tx = col == 1 && horizontal != SliceMode::Stretch;
            bool ty = row == 1 && vertical != SliceMode::Stretch;
            float tw = s.size.x, th = s.size.y;
            // The tile is resized so that a whole number fits: 100 across 30 wide tiles rounds to
            // 3, each 33.3 wide. At least one tile is used, which also avoids a division by zero
            // on a narrow cell.
            if (tx && horizontal == SliceMode::TileFit)
                tw = d.size.x / std::max(1.0f, std::round(d.size.x / s.size.x));
            if (ty && vertical == SliceMode::TileFit)
                th = d.size.y / std::max(1.0f, std::round(d.size.y / s.size.y));
            texture_patch(DrawKind::NineSlice, texture, d, s, modulate, tx, ty, tw, th);
        }
    }
}

// Records a ready made mesh whose indices count from its own first vertex. The caller supplies the
// rectangle, and replay culls by it, so it should cover the mesh.
void Canvas::draw_geometry(DrawKind kind, std::span<const Vertex> vertices, std::span<const int> indices,
                           const TextureRef &texture, const Rect2 &rect, const Rect2 &source) {
    if (vertices.empty() || indices.size() < 3)
        return;
    DrawCommand &cmd = begin(kind, vertices[0].color, texture);
    // A plate's mesh runs to hundreds of vertices: room for them at once.
    list_.vertices.reserve(list_.vertices.size() + vertices.size());
    list_.indices.reserve(list_.indices.size() + indices.size());
    for (const Vertex &v : vertices)
        vertex(v.pos, v.color, v.uv);
    const size_t n = vertices.size();
    // Triples are checked one by one: one with an index out of range is left out and the others
    // stay. One or two spare indices at the end are ignored.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // Negative indices wrap to huge ones: one comparison each.
        if (size_t(a) >= n || size_t(b) >= n || size_t(c) >= n)
            continue;
        tri(a, b, c);
    }
    cmd.rect = transform_.apply_rect(rect);
    cmd.source = source;
    point(rect.position);
    point(rect.end());
    finish(cmd);
}

// Attaches a cache key to the most recent command, so it must directly follow a draw that really
// left one. Replay looks at the key only for commands without a texture.
void Canvas::set_last_look(std::string key, const Rect2 &middle) {
    if (list_.commands.empty())
        return;
    DrawCommand &cmd = list_.commands.back();
    cmd.look = std::move(key);
    // Columns stay columns only under a transform that neither turns nor mirrors.
    const bool upright = transform_.axis_aligned() && transform_.x.x > 0 && transform_.y.y > 0;
    // The middle is stored in canvas space like the vertices. An empty rectangle stands for no
    // usable middle.
    cmd.look_middle = upright ? transform_.apply_rect(middle) : Rect2();
}

// Like set_last_look this changes the latest command. Replay draws the tinted texture with white
// vertices, so it must already contain the command's colours.
void Canvas::set_last_tinted(TextureRef tinted) {
    if (!list_.commands.empty())
        list_.commands.back().tinted = std::move(tinted);
}

// Compares exactly, without tolerance, and tries the sizes first because they are cheap. The
// bounds are left out, since finish derives them from the vertices compared here.
bool same_picture(const DrawList &a, const DrawList &b) {
    if (a.commands.size() != b.commands.size() || a.vertices.size() != b.vertices.size() ||
        a.indices != b.indices || a.points != b.points || a.clips != b.clips)
        return false;
    for (size_t i = 0; i < a.vertices.size(); ++i) {
        const Vertex &p = a.vertices[i], &q = b.vertices[i];
        if (p.pos != q.pos || p.color != q.color || p.uv != q.uv)
            return false;
    }
    for (size_t i = 0; i < a.commands.size(); ++i) {
        const DrawCommand &p = a.commands[i], &q = b.commands[i];
        if (p.kind != q.kind || p.blend != q.blend || p.first_vertex != q.first_vertex ||
            p.vertex_count != q.vertex_count || p.first_index != q.first_index ||
            p.index_count != q.index_count || p.first_point != q.first_point ||
            p.point_count != q.point_count || p.clip != q.clip || p.rect != q.rect || p.source != q.source ||
            p.color != q.color || p.texture != q.texture || p.look != q.look ||
            p.look_middle != q.look_middle || p.tinted != q.tinted)
            return false;
    }
    return true;
}

// The clip is fixed in canvas space under the transform of this moment; later changes to the
// transform do not move it. Commands pick it up in begin, so it affects only what is drawn before
// the matching pop_clip.
void Canvas::push_clip(const Rect2 &rect) {
    Rect2 local = transform_.apply_rect(rect.abs());
    if (!clip_stack_.empty())
        local = list_.clips[size_t(clip_stack_.back())].intersection(local);
    list_.clips.push_back(local);
    clip_stack_.push_back(int(list_.clips.size()) - 1);
}

// Only the stack shrinks. The entry in list_.clips has to stay, because recorded commands refer to
// it by index.
void Canvas::pop_clip() {
    if (!clip_stack_.empty())
        clip_stack_.pop_back();
}

namespace {

Rect2i to_pixels(const Rect2 &r) {
    // Edges snap to the nearest pixel boundary; a clip never grows by rounding past half a pixel.
    auto edge = [](float v) { return int(std::lround(std::clamp(v, -1e8f, 1e8f))); };
    // Rounding edges rather than sizes lets neighbouring clips share a border: 10.4 to 20.6
    // becomes 10 to 21, so 11 wide. The clamp keeps the values within the range of int.
    int l = edge(r.left()), t = edge(r.top()), rr = edge(r.right()), b = edge(r.bottom());
    return {l, t, std::max(0, rr - l), std::max(0, b - t)};
}

// Buffers reused from command to command to save allocations. The next command overwrites them, so
// the spans handed to the backend hold good only during the call.
struct Scratch {
    std::vector<Vertex> vertices;
    std::vector<Vec2> points;
};
thread_local Scratch scratch;

// Draws a command from the backend's picture of its look: one textured quad coloured by the
// multiplier. False when the backend has no picture for it (it is drawn from its triangles).
bool send_look(const DrawList &list, const DrawCommand &cmd, const Transform2D &xf, const Rect2 &rect,
               const std::optional<Rect2i> &clip, BlendMode blend, Color m, RenderBackend &backend) {
    auto &verts = scratch.vertices;
    verts.resize(cmd.vertex_count);
    for (uint32_t i = 0; i < cmd.vertex_count; ++i) {
        const Vertex &v = list.vertices[cmd.first_vertex + i];
        verts[i] = {xf.apply(v.pos), v.color.clamped(), v.uv};
    }
    // The picture is requested with the command's own colours, without the multiplier. The
    // multiplier is put on the quad instead, so a change of tint does not change what is asked
    // for.
    const auto indices = std::span<const int>(list.indices).subspan(cmd.first_index, cmd.index_count);
    std::optional<RenderBackend::Picture> pic = backend.look_picture(
        cmd.look, Vec2(xf.x.x, xf.y.y), rect, xf.apply_rect(cmd.look_middle), verts, indices);
    if (!pic)
        return false;
    const Color c = m.clamped();
    const Vec2 tex = pic->texture->size();
    RenderStats &stats = backend.stats();
    // One part of the picture (texels), copied texel for pixel; no texture: filled with `fill`.
    auto part = [&](const Rect2 &src, const Texture *texture, Color fill) {
        if (src.empty())
            return;
        // The destination has the same size as the source part, so one texel covers one pixel.
        const Rect2 d(pic->dest.position + src.position, src.size);
        const Vec2 uv0(src.left() / tex.x, src.top() / tex.y), uv1(src.right() / tex.x, src.bottom() / tex.y);
        const Vertex quad[4] = {{d.position, fill, uv0},
                                {{d.right(), d.top()}, fill, {uv1.x, uv0.y}},
                                {d.end(), fill, uv1},
                                {{d.left(), d.bottom()}, fill, {uv0.x, uv1.y}}};
        static constexpr int QUAD[6] = {0, 1, 2, 0, 2, 3};
        DrawCall call;
        call.kind = texture ? cmd.kind : DrawKind::Rect;
        call.vertices = quad;
        call.indices = QUAD;
        call.texture = texture;
        call.filter = Filter::Nearest;
        call.rect = d;
        call.source = texture ? src : Rect2();
        call.color = texture ? cmd.color * m : fill;
        call.blend = blend;
        call.clip = clip;
        backend.draw(call);
        stats.draw_calls++;
        stats.vertices += 4;
    };
    const Rect2i &k = pic->core;
    if (k.empty()) {
        part(Rect2(Vec2(), tex), pic->texture.get(), c);
        return true;
    }
    // A plate's flat middle is filled, which costs far less than blending a copy of it.
    const float l = float(k.x), t = float(k.y), r = float(k.x + k.w), b = float(k.y + k.h);
    // Four strips frame the core without overlap. For a 100 by 60 picture with a core at (20, 10)
    // of 60 by 40, they are 100 by 10 above and below and 20 by 40 on the left and right; the fill
    // covers the rest.
    part(Rect2(0, 0, tex.x, t), pic->texture.get(), c);
    part(Rect2(0, b, tex.x, tex.y - b), pic->texture.get(), c);
    part(Rect2(0, t, l, b - t), pic->texture.get(), c);
    part(Rect2(r, t, tex.x - r, b - t), pic->texture.get(), c);
    part(Rect2(l, t, r - l, b - t), nullptr, (pic->core_color * m).clamped());
    return true;
}

} // namespace

// Draws the list in its recorded order and returns whether at least one call went to the backend.
// An empty list, or one that lies wholly outside the view, returns false at once. state.clip is in
// screen coordinates, while the clips in the list still go through the transform.
bool replay(const DrawList &list, const ReplayState &state, RenderBackend &backend) {
    if (list.empty())
        return false;
    const Vec2i screen = backend.size();
    Rect2 view(0, 0, float(screen.x), float(screen.y));
    if (state.clip)
        view = view.intersection(*state.clip);
    const Transform2D &xf = state.transform;
    if (view.empty() || !xf.apply_rect(list.bounds).intersects(view))
        return false;
    const bool want_points = backend.wants_points();
    const bool pictures = backend.wants_pictures();
    const Color m = state.modulate;
    // Cached looks are copied 1:1, so only where the list lands unrotated and unmirrored, and
    // coloured no brighter than it is.
    const bool plain_scale = xf.axis_aligned() && xf.x.x > 0 && xf.y.y > 0;
    // A picture is drawn in a single pass, and colours above 1 would need the additive passes
    // further down.
    const bool dims = m.r <= 1.0f && m.g <= 1.0f && m.b <= 1.0f && m.a <= 1.0f;
    RenderStats &stats = backend.stats();
    bool sent = false;
    for (const DrawCommand &cmd : list.commands) {
        Rect2 clip = view;
        if (cmd.clip >= 0)
            clip = clip.intersection(xf.apply_rect(list.clips[size_t(cmd.clip)]));
        Rect2 rect = xf.apply_rect(cmd.rect);
        // The extra pixel on each side keeps commands that only just touch the clip, or have a
        // rectangle without thickness.
        if (clip.empty() || !rect.grown(1.0f).intersects(clip))
            continue;
        // Clip only where the command reaches outside of it.
        std::optional<Rect2i> pixel_clip;
        // With neither a caller's clip nor one of the command, the clip is the whole screen and
        // the call goes without one.
        if (state.clip || cmd.clip >= 0)
            pixel_clip = to_pixels(clip);

        auto &verts = scratch.vertices;
        verts.resize(cmd.vertex_count);
        // Additive wins from either side: an additive list makes normal commands additive, and an
        // additive command stays so in a normal list.
        const BlendMode blend = (state.blend == BlendMode::Additive || cmd.blend == BlendMode::Additive)
                                    ? BlendMode::Additive
                                    : BlendMode::Normal;
        // When send_look returns false nothing has been drawn, and the command goes on to its
        // triangles. It shares the scratch vertices, which are filled again below.
        if (pictures && !cmd.look.empty() && !cmd.texture && plain_scale && dims &&
            send_look(list, cmd, xf, rect, pixel_clip, blend, m, backend)) {
            sent = true;
            continue;
        }
        // A tinted copy stands in only where nothing colours the command further.
        const bool tinted = pictures && cmd.tinted && m == WHITE;
        bool brighter = false, brighter2 = false;
        const bool textured = cmd.texture != nullptr;
        for (uint32_t i = 0; i < cmd.vertex_count; ++i) {
            const Vertex &v = list.vertices[cmd.first_vertex + i];
            Color c = tinted ? WHITE : v.color * m;
            // Only textured commands are checked for extra passes. A plain fill above 1 is simply
            // clamped.
            if (textured) {
                brighter |= c.r > 1.0f || c.g > 1.0f || c.b > 1.0f;
                brighter2 |= c.r > 2.0f || c.g > 2.0f || c.b > 2.0f;
            }
            verts[i] = {xf.apply(v.pos), c.clamped(), v.uv};
        }
        std::span<const Vec2> pts;
        // Points are transformed only for a backend that wants them; for others the span stays
        // empty.
        if (want_points) {
            scratch.points.resize(cmd.point_count);
            for (uint32_t i = 0; i < cmd.point_count; ++i)
                scratch.points[i] = xf.apply(list.points[cmd.first_point + i]);
            pts = scratch.points;
        }
        DrawCall call;
        call.kind = cmd.kind;
        call.vertices = verts;
        call.indices = std::span<const int>(list.indices).subspan(cmd.first_index, cmd.index_count);
        call.points = pts;
        call.texture = tinted ? cmd.tinted.get() : cmd.texture.get();
        call.filter = state.filter;
        call.rect = rect;
        call.source = cmd.source;
        call.color = cmd.color * m;
        call.blend = blend;
        call.clip = pixel_clip;
        backend.draw(call);
        stats.draw_calls++;
        stats.vertices += int(cmd.vertex_count);
        sent = true;

        // SDL's colour modulation stops at 1: the part above it goes on in additive passes.
        for (int pass = 1; pass <= 2; ++pass) {
            // Pass 2 is needed only if some vertex exceeds 2, which implies pass 1 as well. A
            // channel at 2.5 is drawn as 1, then 1, then 0.5; anything above 3 is cut off.
            if (pass == 1 ? !brighter : !brighter2)
                break;
            const float floor_at = float(pass);
            // The colours are overwritten in place. call.vertices views the same buffer, so the
            // next draw sees them while positions and uvs stay as they were.
            for (uint32_t i = 0; i < cmd.vertex_count; ++i) {
                const Vertex &v = list.vertices[cmd.first_vertex + i];
                Color c = v.color * m;
                verts[i].color =
                    Color(std::clamp(c.r - floor_at, 0.0f, 1.0f), std::clamp(c.g - floor_at, 0.0f, 1.0f),
                          std::clamp(c.b - floor_at, 0.0f, 1.0f), std::clamp(c.a, 0.0f, 1.0f));
            }
            call.pass = pass;
            // The extra passes add light on top of the first draw, even where the command itself
            // blends normally.
            call.blend = BlendMode::Additive;
            backend.draw(call);
            stats.draw_calls++;
            stats.vertices += int(cmd.vertex_count);
        }
    }
    return sent;
}
