#pragma once
// The drawn node. A canvas item records its picture in `draw(Canvas&)` and keeps the list until
// `queue_redraw()`; each frame `render_canvas` replays every list in draw order under the item's
// transform, colour multiplier, clip, blend and filter. Controls and every drawn view derive from it.
//
// Draw order: top layers first by layer number (0 is the scene), then by absolute z, then tree
// order, where a child "behind the parent" comes before its parent's own picture. Input walks the
// same order backwards (`canvas_draw_order`).

#include "engine/canvas.h"
#include "engine/geometry.h"
#include "engine/node.h"
#include "engine/render_backend.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

class CanvasItem : public Node {
public:
    // z values are kept in this range so sums of relative z stay meaningful.
    static constexpr int Z_MIN = -4096;
    static constexpr int Z_MAX = 4096;
    enum class FilterMode : uint8_t { Inherit, Nearest, Linear };

    explicit CanvasItem(std::string name = "CanvasItem");

    // Visibility: its own switch, and whether it and every canvas ancestor are visible.
    void set_visible(bool visible);
    bool is_visible() const { return visible_; }
    bool is_visible_in_tree() const;
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    Signal<> visibility_changed;

    // Colour multipliers: `modulate` is passed down to the children, `self_modulate` only colours
    // this item's own picture. Channels above 1 brighten.
    void set_modulate(Color c) { modulate_ = c; }
    Color modulate() const { return modulate_; }
    void set_self_modulate(Color c) { self_modulate_ = c; }
    Color self_modulate() const { return self_modulate_; }
    // The product of the canvas ancestors' multipliers and this one's.
    Color global_modulate() const;

    // Z order: relative to the parent's by default, or absolute.
    void set_z_index(int z);
    int z_index() const { return z_; }
    void set_z_as_relative(bool relative) { z_relative_ = relative; }
    bool z_is_relative() const { return z_relative_; }
    int absolute_z() const;
    // Drawn before the parent's own picture (under it) rather than after.
    void set_draw_behind_parent(bool behind) { behind_parent_ = behind; }
    bool draws_behind_parent() const { return behind_parent_; }
    // A top layer above the scene (toasts, modals, the debug overlay): layer > 0 draws after every
    // lower layer and takes input before it. 0 follows the parent.
    void set_top_layer(int layer) { top_layer_ = std::max(0, layer); }
    int top_layer() const { return top_layer_; }
    int effective_layer() const;

    // Additive blending for this item and its subtree.
    void set_additive(bool additive) { additive_ = additive; }
    bool additive() const { return additive_; }
    // Children (and this item's own picture) clipped to `clip_rect()`.
    void set_clip_children(bool clip) { clip_children_ = clip; }
    bool clips_children() const { return clip_children_; }
    // The clipping rectangle in local units; controls give their own rect.
    virtual Rect2 clip_rect() const { return clip_rect_; }
    void set_clip_rect(const Rect2 &r) { clip_rect_ = r; }
    // Texture filtering, inherited from the parent when `Inherit` (linear at the root).
    void set_filter(FilterMode f) { filter_ = f; }
    FilterMode filter() const { return filter_; }
    Filter effective_filter() const;

    // The 2D transform: position, rotation (radians) and scale (negative mirrors), or a full matrix
    // for shears (`set_transform`, which the other setters then replace).
    void set_position(Vec2 p);
    Vec2 position() const { return position_; }
    void set_rotation(float radians);
    float rotation() const { return rotation_; }
    void set_scale(Vec2 s);
    Vec2 scale() const { return scale_; }
    // The local point that rotation and scale turn about (the origin unless set): a dial or a gear
    // turns about its centre while its position stays its top-left corner.
    void set_pivot(Vec2 p) { pivot_ = p; }
    Vec2 pivot() const { return pivot_; }
    void set_transform(const Transform2D &t);
    Transform2D transform() const;
    // Local units to screen pixels, through every canvas ancestor.
    Transform2D global_transform() const;

    // The next frame calls `draw` again; until then the recorded picture stays as it is.
    void queue_redraw() { redraw_ = true; }
    bool redraw_queued() const { return redraw_; }
    const DrawList &draw_list() const { return list_; }
    // Records now if a redraw is queued (the renderer calls it; tests may too).
    void update_draw_list();
    // Goes up whenever a recording came out different from the one before (what damage tracking
    // compares; a redraw that records the same picture changes nothing on screen).
    uint64_t picture_version() const { return picture_version_; }
    // Unique among every canvas item of the process, for as long as it runs.
    uint64_t serial() const { return serial_; }

protected:
    virtual void draw(Canvas &canvas) { (void)canvas; }
    // After `set_position` or `set_transform` placed the item: kinds that keep their own placement
    // (controls, with their offsets) follow the new position here.
    virtual void position_set() {}
    // Stores a drawn property and queues a redraw.
    template <class T> void redraw_with(T &field, T value) {
        field = std::move(value);
        queue_redraw();
    }
    // The same; false, and nothing done, when the property is unchanged.
    template <class T> bool redraw_on_change(T &field, const T &value) {
        if (field == value)
            return false;
        field = value;
        queue_redraw();
        return true;
    }

private:
    DrawList list_;
    uint64_t picture_version_ = 0;
    uint64_t serial_ = 0;
    Transform2D matrix_;
    Vec2 position_{0, 0};
    float rotation_ = 0.0f;
    Vec2 scale_{1, 1};
    Vec2 pivot_{0, 0};
    bool custom_matrix_ = false;
    Color modulate_ = WHITE;
    Color self_modulate_ = WHITE;
    Rect2 clip_rect_;
    int z_ = 0;
    int top_layer_ = 0;
    FilterMode filter_ = FilterMode::Inherit;
    bool visible_ = true;
    bool z_relative_ = true;
    bool behind_parent_ = false;
    bool additive_ = false;
    bool clip_children_ = false;
    bool redraw_ = true;
};

// One item as the frame draws it.
struct CanvasDrawEntry {
    CanvasItem *item = nullptr;
    int layer = 0;
    int z = 0;
    ReplayState state; // transform, multiplier (with the self multiplier), clip, blend, filter
};

// The visible items below `root` in draw order (first drawn first). Input hit-tests it backwards.
// `view` maps canvas units to screen pixels (the stretch scale of the window); `clip`, in screen
// pixels, cuts everything (the canvas of a letterboxed window).
std::vector<CanvasDrawEntry> canvas_draw_order(Node &root, const Transform2D &view = Transform2D(),
                                               std::optional<Rect2> clip = std::nullopt);

// Draws the canvas into the backend's current frame (between its begin_frame and end_frame):
// records what asked to redraw, then replays every list. Adds to the backend's counters (draw
// calls, vertices, drawn items, render milliseconds).
void render_canvas(Node &root, RenderBackend &backend, const Transform2D &view = Transform2D());

// Frames that redraw only what changed. The painter keeps, for every item the last frame drew,
// where on screen its picture went and under which state; the next frame compares. An item whose
// picture, transform, multiplier, clip, blend or filter changed, that appeared or went (hidden,
// freed, emptied), or that moved in the draw order damages the rectangle it covered and the one it
// covers now. Each damaged rectangle is cleared and everything over it redrawn, clipped to it; a
// frame without damage draws nothing and the last picture stays. The whole screen is redrawn on
// the first frame, when forced, when the view, the clear colour, the backend or its size changed,
// when the backend does not keep its pixels, and when the damage covers most of the screen. On a
// backend that allows it (`skips_covered`), a whole frame starts at the last item with an opaque
// rect over the screen, without clearing: nothing under it would show.
class CanvasPainter {
public:
    // More damaged rectangles than this are drawn as the one that holds them all.
    static constexpr size_t MAX_AREAS = 8;

    // Everything, every frame (screenshots and pixel probes compare whole frames).
    void set_full_redraws(bool on) { full_redraws_ = on; }
    bool full_redraws() const { return full_redraws_; }
    // The next frame redraws everything (the renderer lost its textures, something drew over it).
    void invalidate() { valid_ = false; }

    // Starts the backend's frame and draws it; the caller ends the frame.
    void paint(Node &root, RenderBackend &backend, Color clear, const Transform2D &view = Transform2D(),
               std::optional<Rect2> clip = std::nullopt);

    // What the last frame redrew, in screen pixels: the whole screen for a full frame, nothing
    // when nothing changed.
    const std::vector<Rect2i> &redrawn() const { return redrawn_; }
    bool last_was_full() const { return last_full_; }

private:
    struct Shown {
        uint64_t serial = 0;
        uint64_t version = 0;
        int layer = 0, z = 0;
        ReplayState state;
        Rect2i rect; // on screen, clipped
    };
    std::vector<Rect2i> damage(const std::vector<Shown> &now) const;

    bool full_redraws_ = false;
    bool valid_ = false;
    const RenderBackend *backend_ = nullptr; // only compared, never used
    Vec2i size_;
    Color clear_;
    Transform2D view_;
    std::optional<Rect2> clip_;
    std::vector<Shown> shown_; // the last frame's, in draw order
    std::vector<Rect2i> redrawn_;
    bool last_full_ = false;
};
