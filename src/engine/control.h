#pragma once
// The interface node. A control is a drawn node with a rectangle: placed by anchors and offsets
// inside its parent, or by its container, which reads its minimum size, size flags and stretch
// ratio. It keeps a pointer filter, a tooltip and accessible texts, theme overrides, and answers
// its rect through every transform and its scale on screen. Containers (containers.h) and widgets
// (widgets.h) derive from it; the interface's services and layout queue live in ui.h.
//
// Layout: a change of minimum size marks the control and its container ancestors dirty, and the
// topmost of them is queued; the tree's layout phase then re-anchors it and lets containers sort
// their children, top down. Controls whose height follows their width (wrapping text) are asked
// for a height once their container has fixed their width.

#include "engine/canvas_item.h"
#include "engine/layout.h"
#include "engine/theme.h"

#include <optional>
#include <string>
#include <string_view>

class UiContext;
class Container;
class InputRouter;
struct InputEvent;

// Who takes a pointer over a control: it stops there, it is seen and passed to what is below,
// or the control is not hit at all.
enum class MouseFilter : uint8_t { Stop, Pass, Ignore };

class Control : public CanvasItem {
public:
    explicit Control(std::string name = "Control");
    ~Control() override;

    // The interface this control is part of (none outside a tree, or in a tree without one).
    UiContext *ui() const;

    // The rect in the parent control's units. Setting position (`set_position`, `set_transform`)
    // or size outside a container keeps the anchors and moves the offsets; a size below the
    // minimum is raised to it.
    Rect2 rect() const { return Rect2(position(), size_); }
    Vec2 size() const { return size_; }
    void set_size(Vec2 s);
    void set_rect(const Rect2 &r);
    // Rect through every canvas transform, as a bounding box in canvas units.
    Rect2 global_rect() const;
    Vec2 global_position() const { return global_transform().apply(Vec2()); }
    // Inside the control's own rect (where touches land; style expand margins do not change it).
    bool has_point(Vec2 local) const { return Rect2(Vec2(), size_).contains(local); }
    // Screen pixels per local unit on each axis: the window's stretch times the canvas transform,
    // never below 0.01 (sizes divided by it stay finite).
    Vec2 screen_scale() const;

    // Anchors and offsets.
    const AnchorLayout &anchor_layout() const { return anchors_; }
    void set_anchors(const Sides &anchors);
    void set_offsets(const Sides &offsets);
    void set_grow(Grow horizontal, Grow vertical);
    // Anchors of a preset, offsets kept.
    void set_anchors_preset(LayoutPreset preset);
    // Anchors and offsets of a preset for the current size (or minimum when smaller), `margin`
    // from the anchored edges.
    void set_anchors_and_offsets_preset(LayoutPreset preset, float margin = 0);

    // Minimum size: the larger of the own minimum and the content's.
    void set_custom_minimum_size(Vec2 s);
    Vec2 custom_minimum_size() const { return custom_min_; }
    Vec2 combined_minimum_size();
    // Called by kinds when what their content needs has changed.
    void update_minimum_size();
    // Height needed at a width, for controls whose height follows their width.
    virtual bool has_height_for_width() { return false; }
    float combined_height_for_width(float width);

    // How a container places this control.
    void set_h_size_flags(SizeFlags f) { set_placement(h_flags_, f); }
    void set_v_size_flags(SizeFlags f) { set_placement(v_flags_, f); }
    SizeFlags h_size_flags() const { return h_flags_; }
    SizeFlags v_size_flags() const { return v_flags_; }
    void set_stretch_ratio(float r) { set_placement(stretch_ratio_, r); }
    float stretch_ratio() const { return stretch_ratio_; }

    // Drawing and children clipped to the rect.
    void set_clip_contents(bool clip);
    bool clips_contents() const { return clips_children(); }
    Rect2 clip_rect() const override { return Rect2(Vec2(), size_); }

    void set_mouse_filter(MouseFilter f) { mouse_filter_ = f; }
    MouseFilter mouse_filter() const { return mouse_filter_; }

    // Plain texts: the engine never shows the tooltip itself.
    std::string tooltip;
    std::string accessible_name;
    std::string accessible_description;

    // Theme items: own overrides first, then the interface's default theme under `theme_kind()`.
    void add_theme_color_override(std::string_view name, Color c);
    void add_theme_constant_override(std::string_view name, int v);
    void add_theme_font_size_override(std::string_view name, int v);
    void add_theme_font_override(std::string_view name, FontRef f);
    void add_theme_stylebox_override(std::string_view name, StyleBoxRef s);
    void remove_theme_color_override(std::string_view name);
    void remove_theme_constant_override(std::string_view name);
    void remove_theme_font_size_override(std::string_view name);
    void remove_theme_font_override(std::string_view name);
    void remove_theme_stylebox_override(std::string_view name);
    void remove_theme_overrides();
    const ThemeItems &theme_overrides() const { return overrides_; }
    Color theme_color(std::string_view name, Color fallback = WHITE) const;
    int theme_constant(std::string_view name, int fallback = 0) const;
    int theme_font_size(std::string_view name = "font_size") const;
    FontRef theme_font(std::string_view name = "font") const;
    StyleBoxRef theme_stylebox(std::string_view name) const;
    // The widget kind whose theme items this control reads.
    virtual std::string_view theme_kind() const { return "Control"; }

    // The parent when it is a control.
    Control *parent_control() const;
    // The parent when it is a container placing this control.
    Container *parent_container() const;

    Signal<> resized;
    Signal<> minimum_size_changed;
    // The raw input notice: every event the router brings to this control, before the control's
    // own handling and whatever that handling decides (a disabled button still hears it).
    Signal<const InputEvent &> gui_input;

    // Layout bookkeeping, driven by the interface's layout phase (ui.h).
    virtual void layout_now();
    void queue_layout();

protected:
    friend class InputRouter;
    // The control's own handling of an input event; true when it used it.
    virtual bool input_event(const InputEvent &e) {
        (void)e;
        return false;
    }
    void notification(Notice notice) override;
    // What the content needs; kinds override.
    virtual Vec2 content_minimum_size() { return {}; }
    // The content's height at a width (only asked when `has_height_for_width`).
    virtual float height_for_width(float width) {
        (void)width;
        return content_minimum_size().y;
    }
    // Hears the size change after it happened.
    virtual void on_resized() {}
    void position_set() override;
    // Theme items changed (an override was set): kinds refresh their minimum and picture.
    virtual void theme_changed();
    // Stores a property the minimum size follows and measures anew; nothing when it is unchanged.
    template <class T> void remeasure_on_change(T &field, const T &value) {
        if (field == value)
            return;
        field = value;
        update_minimum_size();
    }

private:
    friend class Container;
    friend class UiContext;
    // Sets position and size as a container decides (anchors are not consulted).
    void place(const Rect2 &r);
    void apply_rect(Vec2 position, Vec2 size);
    // Re-anchors inside the parent when no container places it.
    void update_anchored();
    // Offsets that put the control at `r` under its anchors, then re-anchors.
    void anchor_to(const Rect2 &r);
    Vec2 parent_size() const;
    void after_visibility_change();
    // A change of how a container places this control: the container lays out again.
    template <class T> void set_placement(T &field, T value) {
        if (field == value)
            return;
        field = value;
        placement_changed();
    }
    void placement_changed();

    Vec2 size_;
    AnchorLayout anchors_;
    Vec2 custom_min_;
    Vec2 min_cache_;
    bool min_dirty_ = true;
    // The last height asked for at a width, until the minimum changes.
    float hfw_width_ = -1;
    float hfw_value_ = 0;
    bool hfw_valid_ = false;
    SizeFlags h_flags_ = FILL;
    SizeFlags v_flags_ = FILL;
    float stretch_ratio_ = 1;
    MouseFilter mouse_filter_ = MouseFilter::Stop;
    ThemeItems overrides_;
    bool is_container_ = false;
    bool placing_ = false; // the position is being set by layout, not by a caller
    bool layout_queued_ = false;
    int64_t layout_stamp_ = -1; // the layout pass that last handled it
    bool unsettled_logged_ = false;
    Connection visibility_link_;
};
