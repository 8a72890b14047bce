#pragma once
// Containers: controls that place their control children themselves, by the arithmetic of
// layout.h, whenever a child's minimum size, flags or visibility change or their own size does.
// Hidden children take no room. Boxes, grids, margins, centring, panels and scroll areas.
// Containers pass the pointer on to their parents; a scroll area keeps it (its background).

#include "engine/control.h"

#include <functional>
#include <span>
#include <vector>

class Container : public Control {
public:
    explicit Container(std::string name = "Container");

    // Sorts again in the next layout phase.
    void queue_sort() { queue_layout(); }
    void layout_now() override;
    bool has_height_for_width() override;

    // Control children, in order (hidden ones included).
    std::vector<Control *> control_children() const;

protected:
    virtual void sort_children() = 0;
    // The visible-or-not control children as the layout functions see them.
    std::vector<LayoutItem> layout_items(const std::vector<Control *> &children);
    void fit_child(Control *child, const Rect2 &rect) { child->place(rect); }
    // Places the visible children where `arrange` puts their items inside the own rect.
    using Arrange = std::function<std::vector<Rect2>(std::span<const LayoutItem>, const Rect2 &)>;
    void fit_children(const Arrange &arrange);
    // Height at a width of a container placing children by `items` (kinds override).
    float height_for_width(float width) override;
    virtual float items_height_for_width(std::span<const LayoutItem> items, float width) {
        (void)width;
        return content_minimum_for(items).y;
    }
    virtual Vec2 content_minimum_for(std::span<const LayoutItem> items) = 0;
    Vec2 content_minimum_size() override;
};

class BoxContainer : public Container {
public:
    BoxContainer(bool vertical, std::string name);
    bool vertical() const { return vertical_; }
    void set_alignment(BoxAlign a);
    BoxAlign alignment() const { return align_; }
    // Gap between children; the theme's "separation" unless set.
    int separation() const { return theme_constant("separation", 4); }
    std::string_view theme_kind() const override { return "BoxContainer"; }

protected:
    void sort_children() override;
    Vec2 content_minimum_for(std::span<const LayoutItem> items) override;
    float items_height_for_width(std::span<const LayoutItem> items, float width) override;

private:
    BoxSetup setup() const { return {vertical_, float(separation()), align_}; }
    bool vertical_;
    BoxAlign align_ = BoxAlign::Begin;
};

class VBoxContainer : public BoxContainer {
public:
    explicit VBoxContainer(std::string name = "VBoxContainer") : BoxContainer(true, std::move(name)) {}
};

class HBoxContainer : public BoxContainer {
public:
    explicit HBoxContainer(std::string name = "HBoxContainer") : BoxContainer(false, std::move(name)) {}
};

class GridContainer : public Container {
public:
    explicit GridContainer(std::string name = "GridContainer") : Container(std::move(name)) {}
    void set_columns(int columns);
    int columns() const { return columns_; }
    std::string_view theme_kind() const override { return "GridContainer"; }

protected:
    void sort_children() override;
    Vec2 content_minimum_for(std::span<const LayoutItem> items) override;
    float items_height_for_width(std::span<const LayoutItem> items, float width) override;

private:
    GridSetup setup() const;
    int columns_ = 1;
};

// Margins come from the theme constants "margin_left", "margin_top", "margin_right" and
// "margin_bottom" (set them as overrides).
class MarginContainer : public Container {
public:
    explicit MarginContainer(std::string name = "MarginContainer") : Container(std::move(name)) {}
    void set_margins(const Sides &m);
    Sides margins() const;
    std::string_view theme_kind() const override { return "MarginContainer"; }

protected:
    void sort_children() override;
    Vec2 content_minimum_for(std::span<const LayoutItem> items) override;
    float items_height_for_width(std::span<const LayoutItem> items, float width) override;
};

class CenterContainer : public Container {
public:
    explicit CenterContainer(std::string name = "CenterContainer") : Container(std::move(name)) {}
    // Centre the children on the top-left corner instead of in the middle.
    void set_use_top_left(bool on);
    bool use_top_left() const { return top_left_; }
    std::string_view theme_kind() const override { return "CenterContainer"; }

protected:
    void sort_children() override;
    Vec2 content_minimum_for(std::span<const LayoutItem> items) override;

private:
    bool top_left_ = false;
};

// Draws its "panel" style box and keeps its children inside the box's content margins.
class PanelContainer : public Container {
public:
    explicit PanelContainer(std::string name = "PanelContainer") : Container(std::move(name)) {}
    std::string_view theme_kind() const override { return "PanelContainer"; }
    StyleBoxRef panel_style() const { return theme_stylebox("panel"); }

protected:
    void draw(Canvas &canvas) override;
    void sort_children() override;
    Vec2 content_minimum_for(std::span<const LayoutItem> items) override;
    float items_height_for_width(std::span<const LayoutItem> items, float width) override;

private:
    Sides content_margins() const;
};

// How a scroll area treats one axis. `Off`: no scrolling, the child fits the view (and sets the
// area's minimum on that axis); `Auto`: scrolls, the indicator shows while the child overflows;
// `Always`: scrolls, the indicator always shows; `Never`: scrolls, no indicator.
enum class ScrollMode : uint8_t { Off, Auto, Always, Never };

// A clipped view of its first control child, moved by the scroll position.
class ScrollContainer : public Container {
public:
    explicit ScrollContainer(std::string name = "ScrollContainer");
    std::string_view theme_kind() const override { return "ScrollContainer"; }

    void set_horizontal_mode(ScrollMode m);
    void set_vertical_mode(ScrollMode m);
    ScrollMode horizontal_mode() const { return h_mode_; }
    ScrollMode vertical_mode() const { return v_mode_; }

    // Positions are clamped to 0..the largest position; setting one moves the child at once.
    float scroll_horizontal() const { return scroll_.x; }
    float scroll_vertical() const { return scroll_.y; }
    void set_scroll_horizontal(float x);
    void set_scroll_vertical(float y);
    float max_scroll_horizontal();
    float max_scroll_vertical();
    // The least scroll that shows `descendant` (any control below the content).
    void ensure_control_visible(Control *descendant);
    // Mouse wheel notches (positive scrolls down), "wheel_step" units each.
    void wheel(float steps, bool horizontal = false);
    // Whether the thin indicator shows on that axis now.
    bool indicator_visible(bool horizontal);

    Control *content() const;
    Signal<> scrolled;

    // Drag to scroll, driven by the input router. A press on the area's own background (on no
    // control inside it) drags it only with background dragging on.
    void set_background_drag_enabled(bool on) { background_drag_ = on; }
    bool background_drag_enabled() const { return background_drag_; }
    // Whether a press that has moved `delta` screen pixels becomes this area's drag: it has gone
    // `InputRouter::DRAG_CLAIM_PIXELS` along an axis the area can scroll.
    bool claims_drag(Vec2 delta_pixels);
    // The drag follows the pointer from where the press began; `owner` is the control whose press
    // it took (the area itself for its background).
    void begin_drag(Control *owner, Vec2 press_pixels);
    void drag_to(Vec2 pixels);
    void end_drag();
    bool dragging() const { return dragging_; }
    // True while a control still owns a drag on this area; a stale owner (freed, or out of the
    // tree) is forgotten.
    bool active_gesture();

protected:
    void sort_children() override;
    Vec2 content_minimum_for(std::span<const LayoutItem> items) override;
    bool has_height_for_width() override { return false; }
    // Wheel notches.
    bool input_event(const InputEvent &e) override;

private:
    friend class ScrollIndicator;
    Vec2 content_size();
    void move_content();
    // A scroll position kept inside the range of content of size `content`.
    Vec2 clamped_scroll(Vec2 target, Vec2 content) const;
    void scroll_to(Vec2 target);

    ScrollMode h_mode_ = ScrollMode::Off;
    ScrollMode v_mode_ = ScrollMode::Auto;
    Vec2 scroll_;
    CanvasItem *indicator_ = nullptr;
    bool background_drag_ = false;
    bool dragging_ = false;
    NodeRef gesture_owner_;
    Vec2 drag_origin_;       // screen pixels
    Vec2 drag_start_scroll_; // the scroll position when the press began
};

// A plain control that draws its "panel" style box behind children it does not place.
class Panel : public Control {
public:
    explicit Panel(std::string name = "Panel") : Control(std::move(name)) {}
    std::string_view theme_kind() const override { return "Panel"; }

protected:
    void draw(Canvas &canvas) override;
};
