#include "engine/canvas_item.h"

#include <algorithm>
#include <chrono>

namespace {

CanvasItem *canvas_parent(const Node *n) {
    for (Node *p = n->parent(); p; p = p->parent())
        if (auto *c = dynamic_cast<CanvasItem *>(p))
            return c;
    return nullptr;
}

} // namespace

CanvasItem::CanvasItem(std::string name) : Node(std::move(name)) {}

void CanvasItem::set_visible(bool visible) {
    if (visible_ == visible)
        return;
    visible_ = visible;
    visibility_changed.emit();
}

bool CanvasItem::is_visible_in_tree() const {
    for (const CanvasItem *c = this; c; c = canvas_parent(c))
        if (!c->visible_)
            return false;
    return true;
}

Color CanvasItem::global_modulate() const {
    Color m = modulate_;
    for (const CanvasItem *c = canvas_parent(this); c; c = canvas_parent(c))
        m = c->modulate_ * m;
    return m;
}

void CanvasItem::set_z_index(int z) {
    z_ = std::clamp(z, Z_MIN, Z_MAX);
}

int CanvasItem::absolute_z() const {
    if (!z_relative_)
        return z_;
    const CanvasItem *p = canvas_parent(this);
    return std::clamp((p ? p->absolute_z() : 0) + z_, Z_MIN, Z_MAX);
}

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

void CanvasItem::set_transform(const Transform2D &t) {
    matrix_ = t;
    custom_matrix_ = true;
    position_ = t.origin;
    position_set();
}

Transform2D CanvasItem::transform() const {
    if (custom_matrix_)
        return matrix_;
    return Transform2D::make(position_, rotation_, scale_);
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
    redraw_ = false;
    list_.clear();
    Canvas canvas(list_);
    draw(canvas);
}

namespace {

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
    if (!item->is_visible())
        return;
    Context here = ctx;
    here.transform = ctx.transform * item->transform();
    here.modulate = ctx.modulate * item->modulate();
    if (item->top_layer() > 0)
        here.layer = item->top_layer();
    here.z = item->z_is_relative() ? std::clamp(ctx.z + item->z_index(), CanvasItem::Z_MIN, CanvasItem::Z_MAX)
                                   : item->z_index();
    here.additive = ctx.additive || item->additive();
    if (item->filter() == CanvasItem::FilterMode::Nearest)
        here.filter = Filter::Nearest;
    if (item->filter() == CanvasItem::FilterMode::Linear)
        here.filter = Filter::Linear;
    if (item->clips_children()) {
        // Clips are axis-aligned: a rotated clipper clips to its bounding box.
        Rect2 r = here.transform.apply_rect(item->clip_rect().abs());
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

std::vector<CanvasDrawEntry> canvas_draw_order(Node &root, const Transform2D &view) {
    std::vector<CanvasDrawEntry> out;
    Context ctx;
    ctx.transform = view;
    visit(root, dynamic_cast<CanvasItem *>(&root), ctx, out);
    auto before = [](const CanvasDrawEntry &a, const CanvasDrawEntry &b) {
        return a.layer != b.layer ? a.layer < b.layer : a.z < b.z;
    };
    // Most frames have every item on layer 0 at z 0: tree order is already draw order.
    if (!std::is_sorted(out.begin(), out.end(), before))
        std::stable_sort(out.begin(), out.end(), before);
    return out;
}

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
