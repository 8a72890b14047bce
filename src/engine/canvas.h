#pragma once
// The canvas: what a drawn node records in its `draw(Canvas&)`. Every call is tessellated at once
// into triangles in the node's local units and kept in a `DrawList`; the frame replays the list
// under the node's transform, colour multiplier and clip until the node asks to redraw. Replaying
// an unchanged list costs one transform per vertex and no tessellation.
//
// Conventions: y grows downwards; a point (x, y) with a line of odd whole width names the unit
// square to its lower right, so a 1-wide line along whole coordinates lands on whole pixels at a
// whole-number scale. Texture coordinates of polygons are shares of the texture (0..1).

#include "engine/geometry.h"
#include "engine/layout.h"
#include "engine/texture.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class RenderBackend;

enum class BlendMode : uint8_t { Normal, Additive };

// What a command was, for the recording backend and the render counters.
enum class DrawKind : uint8_t {
    Rect,
    RectOutline,
    Line,
    Polyline,
    DashedPolyline,
    Polygon,
    Circle,
    Arc,
    Quad,
    Texture,
    TiledTexture,
    NineSlice,
    Text,
};
const char *draw_kind_name(DrawKind kind);

struct Vertex {
    Vec2 pos;
    Color color;
    Vec2 uv; // shares of the texture
};

struct DrawCommand {
    DrawKind kind = DrawKind::Rect;
    BlendMode blend = BlendMode::Normal;
    uint32_t first_vertex = 0, vertex_count = 0;
    uint32_t first_index = 0, index_count = 0;
    // The points that define the command (outline, polyline, dash ends in pairs, quad corners).
    uint32_t first_point = 0, point_count = 0;
    int clip = -1; // index into DrawList::clips, -1 when unclipped
    Rect2 rect;    // the command's rectangle (a rect, a texture's destination) or its points' bounds
    Rect2 source;  // texture commands: the region in texels; a negative size is a mirrored region
    Color color;   // the command's colour (the first colour when they differ)
    TextureRef texture;
    // Faster stand-ins for backends that take pictures (see `RenderBackend::wants_pictures`):
    // `look` names, by value, what the triangles look like relative to `rect`'s corner, so they can
    // be drawn once into a picture and copied from then on; `tinted` is `texture` already
    // multiplied by `color`, drawn plainly where nothing else colours the command. `look_middle`
    // is where the look repeats (empty on an axis where it does not): its columns across that
    // width are alike, and its rows down that height, so a picture of it is drawn from a few.
    std::string look;
    Rect2 look_middle;
    TextureRef tinted;
};

// One recorded picture. Positions are in the owner's local units.
struct DrawList {
    std::vector<Vertex> vertices;
    std::vector<int> indices; // each against its command's first vertex, as a draw call takes them
    std::vector<Vec2> points;
    std::vector<DrawCommand> commands;
    std::vector<Rect2> clips; // local rectangles (canvas transforms already applied, as bounding boxes)
    Rect2 bounds;             // of every vertex; meaningful when not empty()

    void clear();
    bool empty() const { return commands.empty(); }
};

// How a nine-slice fills the middle of one axis.
enum class SliceMode : uint8_t { Stretch, Tile, TileFit };

struct Margins {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// The slice margins of a layout side set.
constexpr Margins to_margins(const Sides &s) {
    return {s.left, s.top, s.right, s.bottom};
}

class Canvas {
public:
    explicit Canvas(DrawList &list);

    // Rectangles; an outline lies inside the rectangle.
    void draw_rect(const Rect2 &rect, Color color, bool filled = true, float width = 1.0f);
    // Lines and polylines of a width, joined at the corners; `closed` joins the last point to the first.
    void draw_line(Vec2 from, Vec2 to, Color color, float width = 1.0f);
    void draw_polyline(std::span<const Vec2> points, Color color, float width = 1.0f, bool closed = false);
    // Dashes of `dash` units with gaps of `gap` (`gap` < 0: the same as `dash`), from the first point on.
    void draw_dashed_line(Vec2 from, Vec2 to, Color color, float width = 1.0f, float dash = 2.0f,
                          float gap = -1.0f);
    void draw_dashed_polyline(std::span<const Vec2> points, Color color, float width = 1.0f,
                              float dash = 2.0f, float gap = -1.0f);
    // A filled polygon, convex or concave (not self-crossing), with one colour or one per point, and
    // optionally a texture with one coordinate per point.
    void draw_polygon(std::span<const Vec2> points, std::span<const Color> colors,
                      std::span<const Vec2> uvs = {}, TextureRef texture = nullptr);
    void draw_colored_polygon(std::span<const Vec2> points, Color color) {
        draw_polygon(points, std::span<const Color>(&color, 1));
    }
    // Filled circles and ellipses with a segment count; an arc is an open polyline of `point_count`
    // points from `start` to `end` radians (angles from +x toward +y).
    void draw_circle(Vec2 center, float radius, Color color, int segments = 32);
    void draw_ellipse(Vec2 center, Vec2 radii, Color color, int segments = 32);
    void draw_arc(Vec2 center, float radius, float start, float end, int point_count, Color color,
                  float width = 1.0f);
    // A quad through four corners (in order around it) with a colour per corner.
    void draw_quad(const Vec2 (&corners)[4], const Color (&colors)[4]);

    // A texture at its own size, into a rectangle, or a region of it into a rectangle. A negative
    // width or height of `dest` mirrors the picture on that axis. `tile` repeats it at its own size
    // (or the region's) instead of stretching.
    void draw_texture(const TextureRef &texture, Vec2 position, Color modulate = WHITE);
    void draw_texture_rect(const TextureRef &texture, const Rect2 &dest, Color modulate = WHITE,
                           bool tile = false);
    void draw_texture_region(const TextureRef &texture, const Rect2 &dest, const Rect2 &source,
                             Color modulate = WHITE, bool tile = false);
    // A region (a sheet frame) into a rectangle; a negative size mirrors.
    void draw_region(const TextureRegion &region, const Rect2 &dest, Color modulate = WHITE) {
        if (region)
            draw_texture_region(region.texture, dest, region.region, modulate);
    }
    // A nine-slice panel: the corners keep their size, the edges and the centre stretch or tile per
    // axis. An empty `source` is the whole texture.
    void draw_nine_slice(const TextureRef &texture, const Rect2 &dest, const Rect2 &source,
                         const Margins &margins, SliceMode horizontal = SliceMode::Stretch,
                         SliceMode vertical = SliceMode::Stretch, bool draw_center = true,
                         Color modulate = WHITE);

    // Raw geometry for other drawers (text): triangles in the current canvas units.
    void draw_geometry(DrawKind kind, std::span<const Vertex> vertices, std::span<const int> indices,
                       const TextureRef &texture, const Rect2 &rect, const Rect2 &source);
    // Stand-ins for the last command (see `DrawCommand`); nothing when no command was recorded.
    void set_last_look(std::string key, const Rect2 &middle = Rect2());
    void set_last_tinted(TextureRef tinted);

    // Canvas state: a transform relative to the owner, clips (intersected with the enclosing one)
    // and the blend of the following commands.
    void set_transform(const Transform2D &t) { transform_ = t; }
    void set_transform(Vec2 position, float rotation = 0.0f, Vec2 scale = Vec2(1, 1)) {
        transform_ = Transform2D::make(position, rotation, scale);
    }
    void reset_transform() { transform_ = Transform2D(); }
    const Transform2D &transform() const { return transform_; }
    void push_clip(const Rect2 &rect);
    void pop_clip();
    void set_blend(BlendMode mode) { blend_ = mode; }
    BlendMode blend() const { return blend_; }

    DrawList &list() { return list_; }

private:
    // Starts a command; vertices, indices and points are then appended through the helpers below.
    DrawCommand &begin(DrawKind kind, Color color, const TextureRef &texture = nullptr);
    void finish(DrawCommand &cmd);
    void vertex(Vec2 local, Color c, Vec2 uv = {});
    void point(Vec2 local);
    void tri(int a, int b, int c); // indices relative to the command's first vertex
    void quad_strip(Vec2 a, Vec2 b, float width, Color c);
    void textured_quad(const Rect2 &dest, Vec2 uv0, Vec2 uv1, Color c);
    void texture_patch(DrawKind kind, const TextureRef &texture, const Rect2 &dest, const Rect2 &source,
                       Color modulate, bool tile_x, bool tile_y, float tile_w, float tile_h);
    void stroke(std::span<const Vec2> pts, float width, bool closed, Color c);

    DrawList &list_;
    Transform2D transform_;
    BlendMode blend_ = BlendMode::Normal;
    std::vector<int> clip_stack_;
    uint32_t cmd_vertex_base_ = 0;
};

// Triangle indices of a simple polygon (convex as a fan, concave by ear clipping); fewer than 3
// usable points give none.
std::vector<int> triangulate_polygon(std::span<const Vec2> points);

// How one draw list is put on screen.
struct ReplayState {
    Transform2D transform;               // local units to screen pixels
    Color modulate = WHITE;              // multiplier; channels above 1 brighten textures
    std::optional<Rect2> clip;           // screen pixels
    BlendMode blend = BlendMode::Normal; // Additive turns every command additive
    Filter filter = Filter::Linear;

    bool operator==(const ReplayState &) const = default;
};

// Whether two lists put the same picture on screen (same commands, points and textures).
bool same_picture(const DrawList &a, const DrawList &b);

// Sends the list's commands to the backend. Returns false when the list was culled whole (outside
// the clip or the screen) and nothing was sent.
bool replay(const DrawList &list, const ReplayState &state, RenderBackend &backend);
