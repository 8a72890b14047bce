/*
 * Turns a container's control children into plain layout items, hands those to the arithmetic of
 * layout.h, and places the children in the rectangles that come back. Measuring and placing run
 * the same path: the base class gathers the items, and each kind adds its own setup and picks the
 * minimum, height-for-width or layout function. Both must use the same setup, or children would be
 * placed in room that was never asked for. The scroll area differs: it places one child at the
 * negated scroll position, and wheel, drag and direct setters all reach it through one clamping
 * function. Its indicator reads the same scroll state when it draws.
 */
#include "engine/containers.h"

#include "engine/input.h"

#include <algorithm>
#include <cmath>

Container::Container(std::string name) : Control(std::move(name)) {
    is_container_ = true;
    // A press on the room between children belongs to whatever holds the container.
    set_mouse_filter(MouseFilter::Pass);
}

// Children that are not controls are skipped, so a helper such as the scroll indicator is neither
// measured nor placed.
std::vector<Control *> Container::control_children() const {
    std::vector<Control *> out;
    for (Node *n : children())
        if (auto *c = dynamic_cast<Control *>(n))
            out.push_back(c);
    return out;
}

// Makes one item per child, hidden ones included, so that item i always describes child i;
// `fit_children` relies on this. A hidden child keeps the default minimum and is not measured.
std::vector<LayoutItem> Container::layout_items(const std::vector<Control *> &kids) {
    std::vector<LayoutItem> items;
    items.reserve(kids.size());
    for (Control *c : kids) {
        LayoutItem it;
        it.visible = c->is_visible();
        if (it.visible) {
            it.min = c->combined_minimum_size();
            // The lambda holds the bare child pointer, so the items must not outlive the children;
            // here they live only for one measuring or placing pass.
            if (c->has_height_for_width())
                it.height_for_width = [c](float w) { return c->combined_height_for_width(w); };
        }
        it.horizontal = c->h_size_flags();
        it.vertical = c->v_size_flags();
        it.stretch_ratio = c->stretch_ratio();
        items.push_back(std::move(it));
    }
    return items;
}

// The area starts at the origin because children are placed in this container's local units.
// `arrange` must return a rectangle for every item, hidden ones too, since the results are read by
// child index.
void Container::fit_children(const Arrange &arrange) {
    std::vector<Control *> kids = control_children();
    std::vector<LayoutItem> items = layout_items(kids);
    std::vector<Rect2> rects = arrange(items, Rect2(Vec2(), size()));
    for (size_t i = 0; i < kids.size(); ++i)
        if (items[i].visible)
            fit_child(kids[i], rects[i]);
}

Vec2 Container::content_minimum_size() {
    std::vector<LayoutItem> items = layout_items(control_children());
    return content_minimum_for(items);
}

// One visible child whose height depends on its width is enough to make the whole container depend
// on it.
bool Container::has_height_for_width() {
    for (Control *c : control_children())
        if (c->is_visible() && c->has_height_for_width())
            return true;
    return false;
}

float Container::height_for_width(float width) {
    std::vector<LayoutItem> items = layout_items(control_children());
    return items_height_for_width(items, width);
}

void Container::layout_now() {
    Control::layout_now();
    sort_children();
}

BoxContainer::BoxContainer(bool vertical, std::string name)
    : Container(std::move(name)), vertical_(vertical) {}

// Alignment only moves children within the room they have, so a new sort is queued without
// measuring again.
void BoxContainer::set_alignment(BoxAlign a) {
    if (a == align_)
        return;
    align_ = a;
    queue_sort();
}

void BoxContainer::sort_children() {
    fit_children([&](std::span<const LayoutItem> items, const Rect2 &area) {
        return box_layout(setup(), items, area);
    });
}

Vec2 BoxContainer::content_minimum_for(std::span<const LayoutItem> items) {
    return box_minimum(setup(), items);
}

float BoxContainer::items_height_for_width(std::span<const LayoutItem> items, float width) {
    return box_height_for_width(setup(), items, width);
}

// Zero or negative counts become 1, so the grid arithmetic always has a column to work with.
void GridContainer::set_columns(int columns) {
    remeasure_on_change(columns_, std::max(1, columns));
}

GridSetup GridContainer::setup() const {
    return {columns_, float(theme_constant("h_separation", 4)), float(theme_constant("v_separation", 4))};
}

void GridContainer::sort_children() {
    fit_children([&](std::span<const LayoutItem> items, const Rect2 &area) {
        return grid_layout(setup(), items, area);
    });
}

Vec2 GridContainer::content_minimum_for(std::span<const LayoutItem> items) {
    return grid_minimum(setup(), items);
}

float GridContainer::items_height_for_width(std::span<const LayoutItem> items, float width) {
    return grid_height_for_width(setup(), items, width);
}

// Margins are stored as whole theme constants, so fractions are cut: 7.9 is read back by
// `margins()` as 7.
void MarginContainer::set_margins(const Sides &m) {
    add_theme_constant_override("margin_left", int(m.left));
    add_theme_constant_override("margin_top", int(m.top));
    add_theme_constant_override("margin_right", int(m.right));
    add_theme_constant_override("margin_bottom", int(m.bottom));
}

Sides MarginContainer::margins() const {
    return {float(theme_constant("margin_left")), float(theme_constant("margin_top")),
            float(theme_constant("margin_right")), float(theme_constant("margin_bottom"))};
}

void MarginContainer::sort_children() {
    fit_children([&](std::span<const LayoutItem> items, const Rect2 &area) {
        return margin_layout(margins(), items, area);
    });
}

Vec2 MarginContainer::content_minimum_for(std::span<const LayoutItem> items) {
    return margin_minimum(margins(), items);
}

float MarginContainer::items_height_for_width(std::span<const LayoutItem> items, float width) {
    return margin_height_for_width(margins(), items, width);
}

void CenterContainer::set_use_top_left(bool on) {
    remeasure_on_change(top_left_, on);
}

void CenterContainer::sort_children() {
    fit_children([&](std::span<const LayoutItem> items, const Rect2 &area) {
        return center_layout(top_left_, items, area);
    });
}

// There is no height-for-width override here, so the base answers with this minimum's height
// whatever the width.
Vec2 CenterContainer::content_minimum_for(std::span<const LayoutItem> items) {
    return center_minimum(top_left_, items);
}

Sides PanelContainer::content_margins() const {
    StyleBoxRef s = panel_style();
    return s ? s->content_margins() : Sides();
}

void PanelContainer::draw(Canvas &canvas) {
    if (StyleBoxRef s = panel_style())
        s->draw(canvas, Rect2(Vec2(), size()));
}

void PanelContainer::sort_children() {
    fit_children([&](std::span<const LayoutItem> items, const Rect2 &area) {
        return margin_layout(content_margins(), items, area);
    });
}

// Takes the larger of two needs on each axis: the children plus margins, and the style box itself.
// Children needing 30x20 with margins and a box needing 40x10 give 40x20.
Vec2 PanelContainer::content_minimum_for(std::span<const LayoutItem> items) {
    Vec2 m = margin_minimum(content_margins(), items);
    if (StyleBoxRef s = panel_style()) {
        Vec2 sm = s->minimum_size();
        m = Vec2(std::max(m.x, sm.x), std::max(m.y, sm.y));
    }
    return m;
}

float PanelContainer::items_height_for_width(std::span<const LayoutItem> items, float width) {
    return margin_height_for_width(content_margins(), items, width);
}

void Panel::draw(Canvas &canvas) {
    if (StyleBoxRef s = theme_stylebox("panel"))
        s->draw(canvas, Rect2(Vec2(), size()));
}

// The thin bar that shows where the view is; drawn above the content.
class ScrollIndicator : public CanvasItem {
public:
    explicit ScrollIndicator(ScrollContainer &owner) : CanvasItem("ScrollIndicator"), owner_(owner) {
        set_z_index(1);
    }

protected:
    void draw(Canvas &canvas) override {
        Color color = owner_.theme_color("indicator_color", Color(1, 1, 1, 0.35f));
        float width = float(owner_.theme_constant("indicator_width", 4));
        Vec2 view = owner_.size();
        Vec2 content = owner_.content_size();
        // Missing or hidden content has size zero, which would divide by zero below; the check
        // matters in `Always` mode, where the indicator counts as visible regardless of content.
        if (owner_.indicator_visible(false) && content.y > 0) {
            // The bar takes the share of the view that the view takes of the content, but never
            // less than twice its thickness. A view of 200 over content of 800 gives 50; scrolled
            // halfway, the bar starts at 0.5 * (200 - 50) = 75.
            float len = std::max(width * 2, view.y * std::min(1.0f, view.y / content.y));
            float max = owner_.max_scroll_vertical();
            float at = max > 0 ? owner_.scroll_vertical() / max * (view.y - len) : 0;
            canvas.draw_rect(Rect2(view.x - width, at, width, len), color);
        }
        if (owner_.indicator_visible(true) && content.x > 0) {
            float len = std::max(width * 2, view.x * std::min(1.0f, view.x / content.x));
            // The maximum is 0 when the content fits, and the bar then stays at the start instead
            // of dividing by it.
            float max = owner_.max_scroll_horizontal();
            float at = max > 0 ? owner_.scroll_horizontal() / max * (view.x - len) : 0;
            canvas.draw_rect(Rect2(at, view.y - width, len, width), color);
        }
    }

private:
    ScrollContainer &owner_;
};

ScrollContainer::ScrollContainer(std::string name) : Container(std::move(name)) {
    // A press that no control inside takes is on the area's own background.
    set_mouse_filter(MouseFilter::Stop);
    set_clip_contents(true);
    // The node tree owns the indicator; the pointer kept here is only for queueing its redraws.
    indicator_ = add(std::make_unique<ScrollIndicator>(*this));
}

// Picks the first control child even if it is hidden; the callers check visibility themselves.
Control *ScrollContainer::content() const {
    for (Node *n : children())
        if (auto *c = dynamic_cast<Control *>(n))
            return c;
    return nullptr;
}

void ScrollContainer::set_horizontal_mode(ScrollMode m) {
    h_mode_ = m;
    update_minimum_size();
}

void ScrollContainer::set_vertical_mode(ScrollMode m) {
    v_mode_ = m;
    update_minimum_size();
}

// Width is settled first because the height may depend on it. Neither side is smaller than the
// view, and an `Off` axis equals it. With the default modes, a 300x200 view and content needing
// 500 in height give 300x500.
Vec2 ScrollContainer::content_size() {
    Control *c = content();
    if (!c || !c->is_visible())
        return {};
    Vec2 min = c->combined_minimum_size();
    Vec2 view = size();
    float w = h_mode_ == ScrollMode::Off ? view.x : std::max(view.x, min.x);
    float h_min = c->has_height_for_width() ? c->combined_height_for_width(w) : min.y;
    float h = v_mode_ == ScrollMode::Off ? view.y : std::max(view.y, h_min);
    return {w, h};
}

float ScrollContainer::max_scroll_horizontal() {
    return h_mode_ == ScrollMode::Off ? 0 : scroll_max(content_size().x, size().x);
}

float ScrollContainer::max_scroll_vertical() {
    return v_mode_ == ScrollMode::Off ? 0 : scroll_max(content_size().y, size().y);
}

bool ScrollContainer::indicator_visible(bool horizontal) {
    ScrollMode m = horizontal ? h_mode_ : v_mode_;
    if (m == ScrollMode::Always)
        return true;
    if (m != ScrollMode::Auto)
        return false;
    return (horizontal ? max_scroll_horizontal() : max_scroll_vertical()) > 0;
}

// An `Off` axis is pinned to 0, so a position left from an earlier mode goes away at the next
// clamp.
Vec2 ScrollContainer::clamped_scroll(Vec2 target, Vec2 content) const {
    return {h_mode_ == ScrollMode::Off ? 0 : clamp_scroll(target.x, content.x, size().x),
            v_mode_ == ScrollMode::Off ? 0 : clamp_scroll(target.y, content.y, size().y)};
}

// A target that clamps to the current position moves nothing and emits nothing. The signal comes
// last, so listeners see the new position with the content already moved.
void ScrollContainer::scroll_to(Vec2 target) {
    Vec2 clamped = clamped_scroll(target, content_size());
    if (clamped == scroll_)
        return;
    scroll_ = clamped;
    move_content();
    scrolled.emit();
}

void ScrollContainer::set_scroll_horizontal(float x) {
    scroll_to(Vec2(x, scroll_.y));
}
void ScrollContainer::set_scroll_vertical(float y) {
    scroll_to(Vec2(scroll_.x, y));
}

void ScrollContainer::wheel(float steps, bool horizontal) {
    float step = float(theme_constant("wheel_step", 60));
    if (horizontal)
        set_scroll_horizontal(scroll_.x + steps * step);
    else
        set_scroll_vertical(scroll_.y + steps * step);
}

// Either axis may claim, but only with its own movement: a sideways drag over an area that scrolls
// only vertically is not taken.
bool ScrollContainer::claims_drag(Vec2 delta) {
    float claim = InputRouter::DRAG_CLAIM_PIXELS;
    bool h = std::abs(delta.x) >= claim && max_scroll_horizontal() > 0;
    bool v = std::abs(delta.y) >= claim && max_scroll_vertical() > 0;
    return h || v;
}

void ScrollContainer::begin_drag(Control *owner, Vec2 press_pixels) {
    dragging_ = true;
    gesture_owner_ = NodeRef(owner ? owner : this);
    drag_origin_ = press_pixels;
    drag_start_scroll_ = scroll_;
}

void ScrollContainer::drag_to(Vec2 pixels) {
    if (!dragging_)
        return;
    Vec2 scale = screen_scale();
    Vec2 moved = pixels - drag_origin_;
    // Measured from the start of the drag rather than from the last event, so movement past an end
    // does not add up. The sign makes the content follow the pointer: at a screen scale of 2, a
    // start of 100 and 40 pixels upwards give 100 + 20 = 120.
    scroll_to(drag_start_scroll_ - Vec2(moved.x / scale.x, moved.y / scale.y));
}

void ScrollContainer::end_drag() {
    dragging_ = false;
    gesture_owner_.reset();
}

bool ScrollContainer::active_gesture() {
    if (gesture_owner_ && !gesture_owner_.inside_tree())
        gesture_owner_.reset();
    if (!gesture_owner_)
        dragging_ = false;
    return dragging_;
}

// Vertical movement wins when a wheel event carries both. An axis without room to scroll returns
// false, leaving the event unused.
bool ScrollContainer::input_event(const InputEvent &e) {
    if (e.kind != InputKind::Wheel)
        return false;
    bool horizontal = e.wheel.y == 0 && e.wheel.x != 0;
    if ((horizontal ? max_scroll_horizontal() : max_scroll_vertical()) <= 0)
        return false;
    wheel(horizontal ? e.wheel.x : e.wheel.y, horizontal);
    return true;
}

// Expects `scroll_` to be clamped already. A scroll of 120 puts the content's top at -120. The
// indicator must be redrawn as well, because its recorded picture depends on the position and the
// content size.
void ScrollContainer::move_content() {
    if (Control *c = content(); c && c->is_visible())
        fit_child(c, Rect2(-scroll_, content_size()));
    if (indicator_)
        indicator_->queue_redraw();
}

void ScrollContainer::ensure_control_visible(Control *d) {
    Control *c = content();
    if (!c || !d || !(c == d || c->is_ancestor_of(d)))
        return;
    // Maps the control into the content's own units. Both global transforms include the current
    // scroll, so it cancels out and the rectangle is a position within the content.
    Transform2D to_content = c->global_transform().inverse() * d->global_transform();
    Rect2 r = to_content.apply_rect(Rect2(Vec2(), d->size()));
    Vec2 cs = content_size();
    Vec2 view = size();
    scroll_to(Vec2(scroll_to_show(scroll_.x, r.left(), r.size.x, cs.x, view.x),
                   scroll_to_show(scroll_.y, r.top(), r.size.y, cs.y, view.y)));
}

// A correction made here changes the position without emitting `scrolled`, unlike `scroll_to`.
void ScrollContainer::sort_children() {
    // The content may have shrunk: keep the position inside the new range.
    scroll_ = clamped_scroll(scroll_, content_size());
    move_content();
}

// A scrolling axis asks for nothing, which lets the area be smaller than its content. With the
// default modes, content needing 300x900 gives a minimum of 300x0. Only the first visible item
// counts.
Vec2 ScrollContainer::content_minimum_for(std::span<const LayoutItem> items) {
    Vec2 m;
    for (const LayoutItem &it : items) {
        if (!it.visible)
            continue;
        if (h_mode_ == ScrollMode::Off)
            m.x = it.min.x;
        if (v_mode_ == ScrollMode::Off)
            m.y = it.min.y;
        break;
    }
    return m;
}
