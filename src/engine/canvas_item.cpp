/*
 * Resolves the inherited state of every visible canvas item under a root (transform, colour, clip,
 * layer, z) and replays the recorded draw lists in that order. canvas_draw_order does the walk and
 * the sort; render_canvas and CanvasPainter::paint take its entries and call update_draw_list on
 * an item before replaying it. The painter also keeps what the last frame showed, and repaints
 * only where serials, picture versions or states differ. The getters that climb the parents and
 * the downward walk in visit apply the same inheritance rules separately, so a change to one
 * belongs in the other too.
 */
#include "engine/canvas_item.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <unordered_map>

namespace {

// Each constructed item takes the next number, so a new item at a freed item's address is not
// mistaken for the old one when CanvasPainter matches frames.
std::atomic<uint64_t> next_serial{1};

// Nearest ancestor that is a canvas item, or null. Plain nodes in between are skipped, so they
// neither break nor alter inheritance.
CanvasItem *canvas_parent(const Node *n) {
    for (Node *p = n->parent(); p; p = p->parent())
        if (auto *c = dynamic_cast<CanvasItem *>(p))
            return c;
    return nullptr;
}

} // namespace

CanvasItem::CanvasItem(std::string name) : Node(std::move(name)), serial_(next_serial.fetch_add(1)) {}

void CanvasItem::set_visible(bool visible) {
    if (visible_ == visible)
        return;
    // Stored before the signal goes out, so a handler that reads the visibility sees the new
    // value.
    visible_ = visible;
    visibility_changed.emit();
}

bool CanvasItem::is_visible_in_tree() const {
    for (const CanvasItem *c = this; c; c = canvas_parent(c))
        if (!c->visible_)
            return false;
    return true;
}

// Leaves out self_modulate, which colours an item's own drawing and is not handed to children.
Color CanvasItem::global_modulate() const {
    Color m = modulate_;
    for (const CanvasItem *c = canvas_parent(this); c; c = canvas_parent(c))
        m = c->modulate_ * m;
    return m;
}

void CanvasItem::set_z_index(int z) {
    z_ = std::clamp(z, Z_MIN, Z_MAX);
}

// The sum is clamped at every level, not once at the end: under a parent at Z_MAX, a child at +5
// stays at Z_MAX, and its own child at -5 lands on Z_MAX - 5.
int CanvasItem::absolute_z() const {
    if (!z_relative_)
        return z_;
    const CanvasItem *p = canvas_parent(this);
    return std::clamp((p ? p->absolute_z() : 0) + z_, Z_MIN, Z_MAX);
}

// The nearest layer above 0 wins. Since 0 means inherit, an item cannot return to layer 0 beneath
// an ancestor that sets one.
int CanvasItem::effective_layer() const {
    for (const CanvasItem *c = this; c; c = canvas_parent(c))
        if (c->top_layer_ > 0)
            return c->top_layer_;
    return 0;
}

Filter CanvasItem::effective_filter() const {
    for (const CanvasItem *c = this; c; c = canvas_parent(c)) {
        if (c->filter_ == FilterMode::Nearest)
            return Filter::Nearest;
        if (c->filter_ == FilterMode::Linear)
            return Filter::Linear;
    }
    return Filter::Linear;
}

void CanvasItem::set_position(Vec2 p) {
    position_ = p;
    custom_matrix_ = false;
    position_set();
}

void CanvasItem::set_rotation(float radians) {
    rotation_ = radians;
    custom_matrix_ = false;
}

void CanvasItem::set_scale(Vec2 s) {
    scale_ = s;
    custom_matrix_ = false;
}

// The matrix is kept whole, because a skew cannot be expressed by the rotation and scale fields;
// only the origin is copied out. A later set_position, set_rotation or set_scale switches back to
// the separate fields.
void CanvasItem::set_transform(const Transform2D &t) {
    matrix_ = t;
    custom_matrix_ = true;
    position_ = t.origin;
    position_set();
}

Transform2D CanvasItem::transform() const {
    if (custom_matrix_)
        return matrix_;
    if (pivot_ == Vec2())
        return Transform2D::make(position_, rotation_, scale_);
    // Read from right to left: move the pivot to the origin, scale and rotate, then move it to its
    // place in the parent. With position (10, 0), pivot (5, 5) and scale 2, the local pivot lands
    // on (15, 5) as it would unscaled, while local (0, 0) goes to (5, -5).
    return Transform2D::translation(position_ + pivot_) * Transform2D::make(Vec2(), rotation_, scale_) *
           Transform2D::translation(-pivot_);
}

Transform2D CanvasItem::global_transform() const {
    Transform2D t = transform();
    for (const CanvasItem *c = canvas_parent(this); c; c = canvas_parent(c))
        t = c->transform() * t;
    return t;
}

void CanvasItem::update_draw_list() {
    if (!redraw_)
        return;
    // Cleared before draw() runs, so a redraw flagged during the drawing is kept for the next
    // update.
    redraw_ = false;
    // The old recording waits in a spare list (which lends its storage to the new one) until the two
    // are compared.
    thread_local DrawList previous;
    std::swap(previous, list_);
    list_.clear();
    Canvas canvas(list_);
    draw(canvas);
    // A redraw that yields the same picture keeps its version, so the painter finds no damage for
    // it.
    if (!same_picture(previous, list_))
        ++picture_version_;
    previous.clear();
}

namespace {

// What a node inherits on the way down. visit changes a copy for each item, so siblings do not
// affect each other.
struct Context {
    Transform2D transform;
    Color modulate = WHITE;
    std::optional<Rect2> clip;
    int layer = 0;
    int z = 0;
    bool additive = false;
    Filter filter = Filter::Linear;
};

void visit(Node &node, CanvasItem *item, const Context &ctx, std::vector<CanvasDrawEntry> &out);

// Called twice per item, around its own entry: first for children that draw behind it, then for
// the rest. A plain child counts as in front, and the flag is not consulted for items directly
// below a plain node.
void visit_children(Node &node, const Context &ctx, std::vector<CanvasDrawEntry> &out, bool behind) {
    for (int i = 0; i < node.child_count(); ++i) {
        Node *child = node.child(i);
        auto *item = dynamic_cast<CanvasItem *>(child);
        if (bool(item && item->draws_behind_parent()) == behind)
            visit(*child, item, ctx, out);
    }
}

// `item` is `node` as a canvas item, or null for a plain node.
void visit(Node &node, CanvasItem *item, const Context &ctx, std::vector<CanvasDrawEntry> &out) {
    if (!item) {
        // Plain nodes pass their parent's canvas state through.
        for (int i = 0; i < node.child_count(); ++i)
            visit(*node.child(i), dynamic_cast<CanvasItem *>(node.child(i)), ctx, out);
        return;
    }
    // Drops the whole subtree, including descendants with a layer of their own.
    if (!item->is_visible())
        return;
    Context here = ctx;
    here.transform = ctx.transform * item->transform();
    here.modulate = ctx.modulate * item->modulate();
    if (item->top_layer() > 0)
        here.layer = item->top_layer();
    // An absolute z ignores the inherited one, but relative children still add to it.
    here.z = item->z_is_relative() ? std::clamp(ctx.z + item->z_index(), CanvasItem::Z_MIN, CanvasItem::Z_MAX)
                                   : item->z_index();
    // Once an ancestor is additive, everything below it is; there is no way back to normal
    // blending.
    here.additive = ctx.additive || item->additive();
    if (item->filter() == CanvasItem::FilterMode::Nearest)
        here.filter = Filter::Nearest;
    if (item->filter() == CanvasItem::FilterMode::Linear)
        here.filter = Filter::Linear;
    if (item->clips_children()) {
        // Clips are axis-aligned: a rotated clipper clips to its bounding box.
        Rect2 r = here.transform.apply_rect(item->clip_rect().abs());
        // Nested clips can only shrink. As this is set before the item's own entry is built, it
        // clips the item's own drawing as well as its children.
        here.clip = ctx.clip ? ctx.clip->intersection(r) : r;
    }

    visit_children(node, here, out, true);
    CanvasDrawEntry e;
    e.item = item;
    e.layer = here.layer;
    e.z = here.z;
    e.state.transform = here.transform;
    e.state.modulate = here.modulate * item->self_modulate();
    e.state.clip = here.clip;
    e.state.blend = here.additive ? BlendMode::Additive : BlendMode::Normal;
    e.state.filter = here.filter;
    out.push_back(e);
    visit_children(node, here, out, false);
}

} // namespace

// The entries point at the items without owning them, so the tree must stay as it is until they
// have been used.
std::vector<CanvasDrawEntry> canvas_draw_order(Node &root, const Transform2D &view,
                                               std::optional<Rect2> clip) {
    std::vector<CanvasDrawEntry> out;
    Context ctx;
    ctx.transform = view;
    ctx.clip = clip;
    visit(root, dynamic_cast<CanvasItem *>(&root), ctx, out);
    // Layer decides first and z only within a layer. Equal entries must keep their tree order,
    // hence the stable sort.
    auto before = [](const CanvasDrawEntry &a, const CanvasDrawEntry &b) {
        return a.layer != b.layer ? a.layer < b.layer : a.z < b.z;
    };
    // Most frames have every item on layer 0 at z 0: tree order is already draw order.
    if (!std::is_sorted(out.begin(), out.end(), before))
        std::stable_sort(out.begin(), out.end(), before);
    return out;
}

// Replays everything on every call. It begins no frame and clears nothing itself, unlike
// CanvasPainter::paint.
void render_canvas(Node &root, RenderBackend &backend, const Transform2D &view) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<CanvasDrawEntry> order = canvas_draw_order(root, view);
    int drawn = 0;
    for (CanvasDrawEntry &e : order) {
        e.item->update_draw_list();
        drawn += replay(e.item->draw_list(), e.state, backend) ? 1 : 0;
    }
    RenderStats &stats = backend.stats();
    stats.items += drawn;
    stats.render_ms +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

namespace {

// Rounds outwards so that partly covered pixels count: edges 1.2 and 3.5 give x 1 and width 3. The
// clamp comes before the cast because converting a float beyond int's range is undefined, and it
// also keeps the width within int.
Rect2i pixel_bounds(const Rect2 &r) {
    auto lo = [](float v) { return int(std::floor(std::clamp(v, -1e8f, 1e8f))); };
    auto hi = [](float v) { return int(std::ceil(std::clamp(v, -1e8f, 1e8f))); };
    int l = lo(r.left()), t = lo(r.top());
    return {l, t, std::max(0, hi(r.right()) - l), std::max(0, hi(r.bottom()) - t)};
}

Rect2i meet(const Rect2i &a, const Rect2i &b) {
    int l = std::max(a.x, b.x), t = std::max(a.y, b.y);
    int r = std::min(a.x + a.w, b.x + b.w), bt = std::min(a.y + a.h, b.y + b.h);
    return r > l && bt > t ? Rect2i{l, t, r - l, bt - t} : Rect2i{};
}

Rect2i join(const Rect2i &a, const Rect2i &b) {
    int l = std::min(a.x, b.x), t = std::min(a.y, b.y);
    int r = std::max(a.x + a.w, b.x + b.w), bt = std::max(a.y + a.h, b.y + b.h);
    return {l, t, r - l, bt - t};
}

// Shared edges and corners count, unlike in meet: {0, 0, 10, 10} and {10, 0, 5, 5} touch but have
// no common pixels.
bool touch(const Rect2i &a, const Rect2i &b) {
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

Rect2 to_rect(const Rect2i &r) {
    return Rect2(float(r.x), float(r.y), float(r.w), float(r.h));
}

// Whether one of the list's commands, under `state`, is an opaque rect over all of `screen`.
bool covers(const DrawList &list, const ReplayState &state, Vec2i screen) {
    const Transform2D &xf = state.transform;
    // A rotated rect would be judged by its bounding box, which is larger than what it fills.
    if (state.blend != BlendMode::Normal || !xf.axis_aligned())
        return false;
    // SDL fills from where a corner truncates to: an edge off whole pixels must lie a pixel past.
    auto reaches = [](float edge, int bound) {
        // For a bound of 100, an edge at 100 or 101 reaches it, while 100.5 does not.
        return edge >= float(bound) + (edge == std::floor(edge) ? 0 : 1);
    };
    for (const DrawCommand &cmd : list.commands) {
        if (cmd.kind != DrawKind::Rect || cmd.texture || cmd.blend != BlendMode::Normal)
            continue;
        bool opaque = true;
        for (uint32_t i = 0; opaque && i < cmd.vertex_count; ++i)
            opaque = Color::to_byte(list.vertices[cmd.first_vertex + i].color.a * state.modulate.a) == 255;
        if (!opaque)
            continue;
        Rect2 r = xf.apply_rect(cmd.rect);
        if (cmd.clip >= 0)
            r = r.intersection(xf.apply_rect(list.clips[size_t(cmd.clip)]));
        if (state.clip)
            r = r.intersection(*state.clip);
        if (r.left() <= 0 && r.top() <= 0 && reaches(r.right(), screen.x) && reaches(r.bottom(), screen.y))
            return true;
    }
    return false;
}

// Positions (into `seq`) of a longest strictly increasing run of values; the others are what moved.
std::vector<bool> in_longest_rise(const std::vector<size_t> &seq) {
    // The values at these positions always rise, which is what lets lower_bound search them. For
    // {0, 3, 1, 2}, the 1 replaces the 3 as the best end of a run of two and the 2 extends it, so
    // positions 0, 2 and 3 are kept and the 3 is what moved.
    std::vector<size_t> tails; // positions ending the best run of each length
    std::vector<size_t> prev(seq.size(), SIZE_MAX);
    for (size_t i = 0; i < seq.size(); ++i) {
        auto at = std::lower_bound(tails.begin(), tails.end(), seq[i],
                                   [&](size_t pos, size_t v) { return seq[pos] < v; });
        if (at != tails.begin())
            prev[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> kept(seq.size(), false);
    // Follows the links back from the end of the longest run. SIZE_MAX marks a run's start and
    // also covers an empty input.
    for (size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = prev[i])
        kept[i] = true;
    return kept;
}

} // namespace

// Compares two frames by item serial and returns the pixel areas to repaint, none when nothing
// differs.
std::vector<Rect2i> CanvasPainter::damage(const std::vector<Shown> &now) const {
    std::vector<Rect2i> out;
    std::unordered_map<uint64_t, size_t> before;
    before.reserve(shown_.size());
    for (size_t i = 0; i < shown_.size(); ++i)
        before.emplace(shown_[i].serial, i);
    std::vector<bool> still(shown_.size(), false);
    // Items on both frames, by their place on the last one, in today's order.
    std::vector<size_t> order;
    std::vector<size_t> order_now;
    for (size_t i = 0; i < now.size(); ++i) {
        const Shown &n = now[i];
        auto it = before.find(n.serial);
        if (it == before.end()) {
            out.push_back(n.rect);
            continue;
        }
        const Shown &o = shown_[it->second];
        still[it->second] = true;
        if (o.version != n.version || o.layer != n.layer || o.z != n.z || !(o.state == n.state) ||
            o.rect != n.rect) {
            // Both places are needed: the old one to uncover what lay beneath, the new one to show
            // the item.
            out.push_back(o.rect);
            out.push_back(n.rect);
            continue;
        }
        order.push_back(it->second);
        order_now.push_back(i);
    }
    // Not only removed items end up here, but also those now hidden, empty or off screen, since
    // paint leaves them out of `now`.
    for (size_t i = 0; i < shown_.size(); ++i)
        if (!still[i])
            out.push_back(shown_[i].rect);
    // Unchanged items that moved in the draw order against the rest.
    std::vector<bool> kept = in_longest_rise(order);
    // Kept items have the same order among themselves, so only overlaps with a moved item can look
    // different, and its rectangle contains them.
    for (size_t k = 0; k < order.size(); ++k)
        if (!kept[k])
            out.push_back(now[order_now[k]].rect);
    // Overlapping or touching rectangles become one; too many become their bounds.
    for (bool merged = true; merged;) {
        // Starts over after each join, as the grown rectangle may now touch one already passed.
        // Each round removes one rectangle, so this ends, with areas that do not overlap; paint
        // replays per area, and an overlap would blend translucent items twice.
        merged = false;
        for (size_t i = 0; i < out.size() && !merged; ++i)
            for (size_t j = i + 1; j < out.size(); ++j)
                if (touch(out[i], out[j])) {
                    out[i] = join(out[i], out[j]);
                    out.erase(out.begin() + long(j));
                    merged = true;
                    break;
                }
    }
    if (out.size() > MAX_AREAS) {
        Rect2i all = out.front();
        for (const Rect2i &r : out)
            all = join(all, r);
        out = {all};
    }
    return out;
}

void CanvasPainter::paint(Node &root, RenderBackend &backend, Color clear, const Transform2D &view,
                          std::optional<Rect2> clip) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<CanvasDrawEntry> order = canvas_draw_order(root, view, clip);
    const Vec2i size = backend.size();
    const Rect2i screen{0, 0, size.x, size.y};
    std::vector<Shown> now;
    now.reserve(order.size());
    // -1 marks an entry with nothing visible on screen.
    std::vector<int> shown_at(order.size(), -1); // entry -> index into `now`
    for (size_t i = 0; i < order.size(); ++i) {
        CanvasDrawEntry &e = order[i];
        // Must come before the bounds and picture version are read, as recording may change both.
        e.item->update_draw_list();
        const DrawList &list = e.item->draw_list();
        if (list.empty())
            continue;
        Rect2 r = e.state.transform.apply_rect(list.bounds);
        if (e.state.clip)
            r = r.intersection(*e.state.clip);
        Rect2i px = meet(pixel_bounds(r), screen);
        // Both tests matter: a zero-width rect at x 1.5 still rounds out to one pixel column.
        if (r.empty() || px.empty())
            continue;
        shown_at[i] = int(now.size());
        now.push_back(Shown{e.item->serial(), e.item->picture_version(), e.layer, e.z, e.state, px});
    }

    // The last frame can be built upon only if the same backend still holds it and nothing that
    // affects every pixel has changed.
    bool full = full_redraws_ || !valid_ || !backend.keeps_frame() || &backend != backend_ || size != size_ ||
                clear != clear_ || !(view == view_) || clip != clip_;
    std::vector<Rect2i> areas;
    if (!full) {
        areas = damage(now);
        // Summed in 64 bits so large screens cannot overflow. On a 100 by 100 screen, 5000 damaged
        // pixels stay partial and 5001 make the frame full.
        long long area = 0;
        for (const Rect2i &a : areas)
            area += (long long)(meet(a, screen).w) * meet(a, screen).h;
        // Past half the screen a partial frame saves little.
        full = area * 2 > (long long)(size.x) * size.y;
        for (Rect2i &a : areas)
            a = meet(a, screen);
        std::erase_if(areas, [](const Rect2i &a) { return a.empty(); });
    }

    int drawn = 0;
    // A whole frame starts at the last item with an opaque rect over the screen: what is under it
    // (and the clear) would not show.
    size_t first = 0;
    bool covered = false;
    // Searches from the top down, so the hit found first lets the most items be skipped.
    if (full && backend.skips_covered())
        for (size_t i = order.size(); i-- > 0 && !covered;)
            if (shown_at[i] >= 0 && covers(order[i].item->draw_list(), order[i].state, size)) {
                first = i;
                covered = true;
            }
    if (full && covered)
        backend.begin_covered_frame(clear);
    else if (full)
        backend.begin_frame(clear);
    else
        full = !backend.begin_partial_frame(clear, areas);
    // Also taken when the backend turned down the partial frame; `first` is still 0 then, so every
    // entry is replayed.
    if (full) {
        for (size_t i = first; i < order.size(); ++i)
            drawn += replay(order[i].item->draw_list(), order[i].state, backend) ? 1 : 0;
        redrawn_ = {screen};
    } else {
        for (const Rect2i &a : areas) {
            const Rect2 clip = to_rect(a);
            for (size_t i = 0; i < order.size(); ++i) {
                // Unchanged items that reach into the area are replayed too, since it is rebuilt
                // from the clear colour up.
                if (shown_at[i] < 0 || meet(now[size_t(shown_at[i])].rect, a).empty())
                    continue;
                ReplayState state = order[i].state;
                state.clip = state.clip ? state.clip->intersection(clip) : clip;
                // An item that reaches into two areas is replayed, and counted, twice.
                drawn += replay(order[i].item->draw_list(), state, backend) ? 1 : 0;
            }
        }
        redrawn_ = std::move(areas);
    }
    last_full_ = full;
    valid_ = true;
    backend_ = &backend;
    size_ = size;
    clear_ = clear;
    view_ = view;
    clip_ = clip;
    // Moved only now, because the loop over the areas still reads `now`.
    shown_ = std::move(now);

    RenderStats &stats = backend.stats();
    stats.items += drawn;
    stats.render_ms +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
