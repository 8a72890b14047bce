/*
 * Keeps an interface node's rect, its cached minimum size and its theme lookups. Outside a
 * container the layout setters change anchors or offsets and end in update_anchored, which
 * computes a rect and hands it to apply_rect; that stores the size, re-anchors child controls and
 * announces the change. Content changes travel the other way: update_minimum_size drops the cached
 * measurements, climbs through parent containers and queues layout. Theme getters try the
 * control's own overrides before the interface's theme.
 */
#include "engine/control.h"

#include "engine/containers.h"
#include "engine/ui.h"

#include <algorithm>
#include <cmath>

Control::Control(std::string name) : CanvasItem(std::move(name)) {
    visibility_link_ = visibility_changed.connect([this] { after_visibility_change(); });
}

Control::~Control() {
    // The handler captured a bare `this`, so the link must be cut before this object goes away.
    visibility_link_.disconnect();
}

UiContext *Control::ui() const {
    return tree() ? tree()->service<UiContext>() : nullptr;
}

Control *Control::parent_control() const {
    return dynamic_cast<Control *>(parent());
}

Container *Control::parent_container() const {
    return dynamic_cast<Container *>(parent());
}

Vec2 Control::parent_size() const {
    // Anchors refer to the parent control, or to the whole view when the parent is no control;
    // outside a tree the size is zero and the offsets alone count.
    if (Control *p = parent_control())
        return p->size();
    if (tree())
        return tree()->platform().view_size();
    return {};
}

void Control::apply_rect(Vec2 pos, Vec2 s) {
    // A NaN let through would never compare equal to the stored value, so each later call would
    // look like a change.
    auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    pos = Vec2(finite(pos.x), finite(pos.y));
    s = Vec2(std::max(0.0f, finite(s.x)), std::max(0.0f, finite(s.y)));
    if (pos != position()) {
        // set_position leads back to position_set; the flag keeps layout's own move from being
        // taken for a caller's, which would rewrite the offsets.
        placing_ = true;
        set_position(pos);
        placing_ = false;
    }
    // A pure move ends here: children are placed relative to this control, so only a new size
    // concerns them.
    if (s == size_)
        return;
    // Stored before the children are visited, because their parent_size reads it.
    size_ = s;
    queue_redraw();
    if (is_container_)
        queue_layout();
    // Anchored children follow at once; children of a container wait for its sort.
    if (!is_container_)
        for (Node *n : children())
            if (auto *c = dynamic_cast<Control *>(n))
                c->update_anchored();
    on_resized();
    resized.emit();
}

void Control::place(const Rect2 &r) {
    apply_rect(r.position, r.size);
}

void Control::update_anchored() {
    Vec2 min = combined_minimum_size();
    Rect2 r = anchored_rect(parent_size(), anchors_, min);
    // Anchored twice when the height follows the width: the first rect settles the width, and the
    // height needed at it becomes the new minimum. If the first rect is 200 by 20 and the text
    // needs 60 at 200, the second pass uses a minimum height of 60.
    if (has_height_for_width()) {
        float h = combined_height_for_width(r.size.x);
        if (h > r.size.y)
            r = anchored_rect(parent_size(), anchors_, Vec2(min.x, h));
    }
    apply_rect(r.position, r.size);
}

void Control::position_set() {
    if (placing_)
        return;
    Vec2 p = position();
    // A container's child keeps its offsets untouched; with the current size passed along, only
    // the position can change here.
    if (parent_container()) {
        apply_rect(p, size_);
        return;
    }
    anchor_to(Rect2(p, size_));
}

void Control::anchor_to(const Rect2 &r) {
    Vec2 ps = parent_size();
    // Solves edge = parent size * anchor + offset for the offset. With a parent 800 wide, a right
    // anchor of 1 and a right edge at 780, the offset is -20.
    anchors_.offsets.left = r.left() - ps.x * anchors_.anchors.left;
    anchors_.offsets.top = r.top() - ps.y * anchors_.anchors.top;
    anchors_.offsets.right = r.right() - ps.x * anchors_.anchors.right;
    anchors_.offsets.bottom = r.bottom() - ps.y * anchors_.anchors.bottom;
    update_anchored();
}

void Control::set_size(Vec2 s) {
    set_rect(Rect2(position(), s));
}

void Control::set_rect(const Rect2 &r) {
    if (parent_container()) {
        // Anchoring is skipped on this path, so the minimum has to be enforced by hand.
        Vec2 min = combined_minimum_size();
        apply_rect(r.position, Vec2(std::max(r.size.x, min.x), std::max(r.size.y, min.y)));
        return;
    }
    anchor_to(r);
}

Rect2 Control::global_rect() const {
    return global_transform().apply_rect(Rect2(Vec2(), size_));
}

Vec2 Control::screen_scale() const {
    Transform2D g = global_transform();
    float stretch = tree() ? float(tree()->platform().stretch_scale()) : 1.0f;
    // The length of each basis vector is the scale on that axis, whatever the rotation: a scale of
    // 2 under a stretch of 1.5 gives 3.
    return {std::max(0.01f, g.x.length() * stretch), std::max(0.01f, g.y.length() * stretch)};
}

void Control::set_anchors(const Sides &a) {
    anchors_.anchors = a;
    update_anchored();
}

void Control::set_offsets(const Sides &o) {
    anchors_.offsets = o;
    update_anchored();
}

void Control::set_grow(Grow h, Grow v) {
    anchors_.grow_horizontal = h;
    anchors_.grow_vertical = v;
    update_anchored();
}

void Control::set_anchors_preset(LayoutPreset preset) {
    anchors_.anchors = preset_anchors(preset);
    update_anchored();
}

void Control::set_anchors_and_offsets_preset(LayoutPreset preset, float margin) {
    Vec2 min = combined_minimum_size();
    // Taken per axis: a current size of 50 by 40 with a minimum of 80 by 30 lays out as 80 by 40.
    Vec2 s(std::max(size_.x, min.x), std::max(size_.y, min.y));
    anchors_ = preset_layout(preset, s, margin);
    update_anchored();
}

void Control::set_custom_minimum_size(Vec2 s) {
    // Sizes often come from divisions by a screen scale: keep them finite and non-negative.
    auto sane = [](float v) { return std::isfinite(v) ? std::max(0.0f, v) : 0.0f; };
    remeasure_on_change(custom_min_, Vec2(sane(s.x), sane(s.y)));
}

Vec2 Control::combined_minimum_size() {
    // Measuring is lazy, so minimum_size_changed fires when somebody asks for the size, not when
    // the content changes.
    if (min_dirty_) {
        Vec2 c = content_minimum_size();
        Vec2 m(std::max(custom_min_.x, c.x), std::max(custom_min_.y, c.y));
        // The flag and the cache are both settled before the signal, so a handler that asks for
        // the size gets the new value without a second measurement.
        min_dirty_ = false;
        if (m != min_cache_) {
            min_cache_ = m;
            minimum_size_changed.emit();
            return m; // the handler may have freed this control
        }
    }
    return min_cache_;
}

float Control::combined_height_for_width(float width) {
    // Remembers a single width; a different width replaces it, and update_minimum_size drops it.
    if (hfw_valid_ && width == hfw_width_)
        return hfw_value_;
    float own = has_height_for_width() ? height_for_width(width) : combined_minimum_size().y;
    hfw_width_ = width;
    hfw_value_ = std::max(custom_min_.y, own);
    hfw_valid_ = true;
    return hfw_value_;
}

void Control::update_minimum_size() {
    bool was_dirty = min_dirty_;
    min_dirty_ = true;
    hfw_valid_ = false;
    if (is_container_)
        queue_layout();
    Container *pc = parent_container();
    if (pc) {
        // The climb may stop only if this control was already dirty and its container is both
        // dirty and queued. A container measured since then must be marked again, and a dirty one
        // that was never queued, as happens outside a tree, still needs queueing.
        if (!(was_dirty && pc->min_dirty_ && pc->layout_queued_))
            pc->update_minimum_size();
    } else {
        queue_layout();
    }
}

void Control::queue_layout() {
    if (layout_queued_)
        return;
    // Without an interface the flag stays false, so a later request is not swallowed; entering a
    // tree queues again anyway.
    if (UiContext *u = ui()) {
        layout_queued_ = true;
        u->queue(this);
    }
}

void Control::layout_now() {
    // A child of a container gets its rect from that container, so there is nothing to do for it
    // here.
    if (!parent_container())
        update_anchored();
}

void Control::placement_changed() {
    if (Container *pc = parent_container())
        pc->queue_layout();
}

void Control::set_clip_contents(bool clip) {
    set_clip_children(clip);
}

void Control::after_visibility_change() {
    // The container measures again on hiding as well as on showing, while the control itself does
    // so only when it is visible.
    if (Container *pc = parent_container())
        pc->update_minimum_size();
    if (is_visible())
        update_minimum_size();
}

void Control::notification(Notice notice) {
    CanvasItem::notification(notice);
    switch (notice) {
    case Notice::Enter:
        // Queue state and measurements from before are stale here: the interface may be another
        // one, and its theme can change what the content needs. Clearing the flag first lets
        // queue_layout through.
        layout_queued_ = false;
        min_dirty_ = true;
        hfw_valid_ = false;
        queue_layout();
        break;
    case Notice::Exited:
        layout_queued_ = false;
        break;
    case Notice::ChildOrderChanged:
        if (is_container_)
            update_minimum_size();
        break;
    case Notice::ViewResized:
        // Only a control without a control parent is sized against the view; those below it follow
        // through apply_rect.
        if (!parent_control())
            queue_layout();
        break;
    default:
        break;
    }
}

// Adding under a name that exists replaces the value. The add functions notify even when the value
// is the same.
void Control::add_theme_color_override(std::string_view name, Color c) {
    overrides_.colors[std::string(name)] = c;
    theme_changed();
}
void Control::add_theme_constant_override(std::string_view name, int v) {
    overrides_.constants[std::string(name)] = v;
    theme_changed();
}
void Control::add_theme_font_size_override(std::string_view name, int v) {
    overrides_.font_sizes[std::string(name)] = v;
    theme_changed();
}
void Control::add_theme_font_override(std::string_view name, FontRef f) {
    overrides_.fonts[std::string(name)] = std::move(f);
    theme_changed();
}
void Control::add_theme_stylebox_override(std::string_view name, StyleBoxRef s) {
    overrides_.styles[std::string(name)] = std::move(s);
    theme_changed();
}
namespace {
// Tells whether an item was really there, so that removing an unknown name costs no new
// measurement.
template <class Map> bool erase_item(Map &m, std::string_view name) {
    auto it = m.find(name);
    if (it == m.end())
        return false;
    m.erase(it);
    return true;
}
} // namespace

void Control::remove_theme_color_override(std::string_view name) {
    if (erase_item(overrides_.colors, name))
        theme_changed();
}
void Control::remove_theme_constant_override(std::string_view name) {
    if (erase_item(overrides_.constants, name))
        theme_changed();
}
void Control::remove_theme_font_size_override(std::string_view name) {
    if (erase_item(overrides_.font_sizes, name))
        theme_changed();
}
void Control::remove_theme_font_override(std::string_view name) {
    if (erase_item(overrides_.fonts, name))
        theme_changed();
}
void Control::remove_theme_stylebox_override(std::string_view name) {
    if (erase_item(overrides_.styles, name))
        theme_changed();
}

void Control::remove_theme_overrides() {
    overrides_ = ThemeItems{};
    theme_changed();
}

void Control::theme_changed() {
    // Fonts, constants and boxes can change the space needed, so an override leads to measuring as
    // well as drawing.
    update_minimum_size();
    queue_redraw();
}

Color Control::theme_color(std::string_view name, Color fallback) const {
    if (auto *v = find_item(overrides_.colors, name))
        return *v;
    if (UiContext *u = ui())
        if (auto c = u->theme().color(theme_kind(), name))
            return *c;
    // Also reached when the interface's theme lacks the item, not just when there is no interface;
    // `fallback` comes last.
    if (auto c = Theme::builtin().color(theme_kind(), name))
        return *c;
    return fallback;
}

int Control::theme_constant(std::string_view name, int fallback) const {
    if (auto *v = find_item(overrides_.constants, name))
        return *v;
    if (UiContext *u = ui())
        if (auto c = u->theme().constant(theme_kind(), name))
            return *c;
    if (auto c = Theme::builtin().constant(theme_kind(), name))
        return *c;
    return fallback;
}

int Control::theme_font_size(std::string_view name) const {
    if (auto *v = find_item(overrides_.font_sizes, name))
        return *v;
    if (UiContext *u = ui()) {
        if (auto c = u->theme().font_size(theme_kind(), name))
            return *c;
        // With an interface its default size ends the search, so the built-in size serves only
        // controls without one.
        return u->theme().default_font_size;
    }
    return Theme::builtin().default_font_size;
}

FontRef Control::theme_font(std::string_view name) const {
    // A null font stored as an override counts as no override.
    if (auto *v = find_item(overrides_.fonts, name); v && *v)
        return *v;
    if (UiContext *u = ui()) {
        if (FontRef f = u->theme().font(theme_kind(), name))
            return f;
        return u->default_font();
    }
    // There is no built-in font, so callers must expect null outside an interface.
    return nullptr;
}

StyleBoxRef Control::theme_stylebox(std::string_view name) const {
    // Unlike a null font, a null box is returned as stored and hides the theme's box.
    if (auto *v = find_item(overrides_.styles, name))
        return *v;
    if (UiContext *u = ui())
        return u->theme().stylebox(theme_kind(), name);
    return Theme::builtin().stylebox(theme_kind(), name);
}
