#pragma once
// The arithmetic of control layout, as pure functions over rectangles and minimum sizes: anchors and
// their presets, fitting a child into its slot by its size flags, and the placing done by the box,
// grid, margin and centre containers and the scroll area. Controls and containers (control.h,
// containers.h) call these; tests check them without a tree.

#include "engine/geometry.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// Four values, one per side (margins, offsets, anchors, border widths).
struct Sides {
    float left = 0, top = 0, right = 0, bottom = 0;

    constexpr Sides() = default;
    constexpr Sides(float all) : left(all), top(all), right(all), bottom(all) {}
    constexpr Sides(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    constexpr bool operator==(const Sides &) const = default;

    constexpr float horizontal() const { return left + right; }
    constexpr float vertical() const { return top + bottom; }
    constexpr Vec2 total() const { return {horizontal(), vertical()}; }
    constexpr Sides operator+(const Sides &o) const {
        return {left + o.left, top + o.top, right + o.right, bottom + o.bottom};
    }
};

// `rect` shrunk by the margins (negative margins grow it); the size never goes below zero.
Rect2 inset(const Rect2 &rect, const Sides &margins);
// `rect` grown by the margins (negative margins shrink it).
Rect2 outset(const Rect2 &rect, const Sides &margins);

// Where a control sits in its slot along one axis: filling it, or at its minimum size at the start,
// the centre or the end. `expand` asks the container for a share of the free space.
enum class Place : uint8_t { Fill, Begin, Center, End };
struct SizeFlags {
    Place place = Place::Fill;
    bool expand = false;
    constexpr bool operator==(const SizeFlags &) const = default;
};
inline constexpr SizeFlags FILL{Place::Fill, false};
inline constexpr SizeFlags EXPAND_FILL{Place::Fill, true};

// The part of `slot` a child of minimum size `min` takes under its flags.
Rect2 fit_in_slot(const Rect2 &slot, Vec2 min, SizeFlags horizontal, SizeFlags vertical);

// Anchors are shares of the parent's size (0 left/top, 1 right/bottom); offsets are added to the
// anchored edges. A control smaller than its minimum grows in its grow direction.
enum class Grow : uint8_t { Begin, End, Both };
struct AnchorLayout {
    Sides anchors;
    Sides offsets;
    Grow grow_horizontal = Grow::End;
    Grow grow_vertical = Grow::End;
};
Rect2 anchored_rect(Vec2 parent_size, const AnchorLayout &layout, Vec2 min);

enum class LayoutPreset : uint8_t {
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    CenterLeft,
    CenterTop,
    CenterRight,
    CenterBottom,
    Center,
    LeftWide,
    TopWide,
    RightWide,
    BottomWide,
    VCenterWide,
    HCenterWide,
    FullRect,
};
Sides preset_anchors(LayoutPreset preset);
// Offsets that place a control of `size` at the preset inside a parent, `margin` away from the
// anchored edges (wide presets stretch over the parent less the margin on the stretched axis).
// The grow directions that keep it there when its minimum grows come with them.
AnchorLayout preset_layout(LayoutPreset preset, Vec2 size, float margin = 0);

// One child as a container sees it. `height_for_width`, when set, answers the child's minimum
// height once its width is known (wrapping text).
struct LayoutItem {
    Vec2 min;
    SizeFlags horizontal = FILL;
    SizeFlags vertical = FILL;
    float stretch_ratio = 1;
    bool visible = true;
    std::function<float(float)> height_for_width;
    float min_height_at(float width) const;
};

enum class BoxAlign : uint8_t { Begin, Center, End };
struct BoxSetup {
    bool vertical = false;
    float separation = 4;
    BoxAlign align = BoxAlign::Begin;
};

// Rects of the items in a box filling `area` (hidden items get an empty rect at the area's corner).
// Items that expand share the free space by their ratios, except that one whose share would fall
// below its minimum keeps its minimum and leaves the rest to the others. Edges are whole units.
std::vector<Rect2> box_layout(const BoxSetup &setup, std::span<const LayoutItem> items, const Rect2 &area);
Vec2 box_minimum(const BoxSetup &setup, std::span<const LayoutItem> items);
// The box's minimum height when it is `width` wide.
float box_height_for_width(const BoxSetup &setup, std::span<const LayoutItem> items, float width);

struct GridSetup {
    int columns = 1;
    float h_separation = 4;
    float v_separation = 4;
};
// Visible items fill the cells row by row. A column or row expands when any of its children does;
// expanding columns (rows) share the free space equally.
std::vector<Rect2> grid_layout(const GridSetup &setup, std::span<const LayoutItem> items, const Rect2 &area);
Vec2 grid_minimum(const GridSetup &setup, std::span<const LayoutItem> items);
float grid_height_for_width(const GridSetup &setup, std::span<const LayoutItem> items, float width);

// Every child of a margin or panel container sits in the area less the margins, by its flags.
std::vector<Rect2> margin_layout(const Sides &margins, std::span<const LayoutItem> items, const Rect2 &area);
Vec2 margin_minimum(const Sides &margins, std::span<const LayoutItem> items);
float margin_height_for_width(const Sides &margins, std::span<const LayoutItem> items, float width);

// Children at their minimum size, centred in the area, or centred on its top-left corner.
std::vector<Rect2> center_layout(bool use_top_left, std::span<const LayoutItem> items, const Rect2 &area);
Vec2 center_minimum(bool use_top_left, std::span<const LayoutItem> items);

// The largest scroll position along an axis: what of the content does not fit the view.
float scroll_max(float content, float view);
float clamp_scroll(float position, float content, float view);
// The least move that shows the span [start, start + length) of the content in a view of `view`
// at `position`: unchanged when it is already shown, its start at the top when it is longer than
// the view. Clamped.
float scroll_to_show(float position, float start, float length, float content, float view);
