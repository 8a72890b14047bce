/*
 * Computes where containers put their children, with no state kept between calls. Boxes and grids
 * share one path: the visible items' minimums and weights become lengths in distribute, place_run
 * rounds those to whole-unit edges, and fit_in_slot sets each child in its slot. Widths are
 * settled before heights, because a child's height may depend on the width it gets. Layout results
 * are indexed like the items passed in, and hidden items keep an empty rectangle. Anchored
 * rectangles and scroll positions are worked out separately from this path.
 */
#include "engine/layout.h"

#include <algorithm>
#include <cmath>

Rect2 inset(const Rect2 &rect, const Sides &m) {
    Rect2 r(rect.position.x + m.left, rect.position.y + m.top, rect.size.x - m.horizontal(),
            rect.size.y - m.vertical());
    // Margins wider than the rectangle leave a size of zero, not a negative one, though the
    // position still moves by the full left and top margins.
    r.size.x = std::max(0.0f, r.size.x);
    r.size.y = std::max(0.0f, r.size.y);
    return r;
}

Rect2 outset(const Rect2 &rect, const Sides &m) {
    return inset(rect, Sides(-m.left, -m.top, -m.right, -m.bottom));
}

namespace {

// One axis of a slot: where the child starts and how long it is.
void fit_axis(float slot_pos, float slot_len, float min, Place place, float &pos, float &len) {
    switch (place) {
    case Place::Fill:
        pos = slot_pos;
        // A slot shorter than the minimum does not shrink the child, which then runs past the
        // slot's end.
        len = std::max(slot_len, min);
        return;
    case Place::Begin:
        pos = slot_pos;
        break;
    case Place::Center:
        // Flooring keeps the offset whole. A child of 13 in a slot of 10 starts at floor(-1.5) =
        // -2, so it overhangs on both sides.
        pos = slot_pos + std::floor((slot_len - min) / 2);
        break;
    case Place::End:
        pos = slot_pos + slot_len - min;
        break;
    }
    len = min;
}

// Lengths along one axis: items that expand share what the others leave, by their weights; one
// whose share would fall below its minimum keeps the minimum instead.
std::vector<float> distribute(const std::vector<float> &mins, const std::vector<float> &weights,
                              float avail) {
    size_t n = mins.size();
    std::vector<float> out(mins);
    std::vector<bool> stretching(n);
    for (size_t i = 0; i < n; ++i)
        stretching[i] = weights[i] > 0;
    // Each pass either returns or takes one item out of the stretching set, so the loop ends. With
    // 100 to share, equal weights and minimums 70 and 10, the first share of 50 is too small; that
    // item is fixed at 70 and the second gets the remaining 30.
    for (;;) {
        float fixed = 0, weight_sum = 0;
        for (size_t i = 0; i < n; ++i) {
            if (stretching[i])
                weight_sum += weights[i];
            else
                fixed += mins[i];
        }
        // With nothing left to stretch the minimums stand, even if their sum is more or less than
        // the space; the caller deals with the difference.
        if (weight_sum <= 0)
            return out;
        float space = avail - fixed;
        bool refit = false;
        // Stops at the first item that falls short, since fixing it changes both the space and the
        // weight sum. The shares of the rest can only shrink, so a fixed item never has to stretch
        // again.
        for (size_t i = 0; i < n && !refit; ++i) {
            if (stretching[i] && space * weights[i] / weight_sum < mins[i]) {
                stretching[i] = false;
                refit = true;
            }
        }
        if (refit)
            continue;
        for (size_t i = 0; i < n; ++i)
            out[i] = stretching[i] ? space * weights[i] / weight_sum : mins[i];
        return out;
    }
}

// Whole-unit edges for consecutive lengths from `start`, so neighbours meet without gaps.
std::vector<std::pair<float, float>> place_run(float start, const std::vector<float> &lengths, float gap) {
    std::vector<std::pair<float, float>> out;
    out.reserve(lengths.size());
    float at = start;
    for (float len : lengths) {
        // Both edges are rounded from the exact running position, so rounding errors do not add
        // up. Three lengths of a third of 100 come out as 33, 34 and 33, still ending at 100.
        float a = std::round(at), b = std::round(at + len);
        out.emplace_back(a, b - a);
        at += len + gap;
    }
    return out;
}

std::vector<size_t> visible_indices(std::span<const LayoutItem> items) {
    std::vector<size_t> out;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].visible)
            out.push_back(i);
    return out;
}

// The width a child takes in a column of `width` by its horizontal flag.
float cross_width(const LayoutItem &item, float width) {
    // Has to agree with fit_axis: this is the width the child will really be given, so a height
    // asked for at this width fits.
    return item.horizontal.place == Place::Fill ? std::max(width, item.min.x) : item.min.x;
}

} // namespace

// The plain minimum height is a floor: a height that follows the width can raise it but not lower
// it.
float LayoutItem::min_height_at(float width) const {
    if (!height_for_width)
        return min.y;
    return std::max(min.y, height_for_width(width));
}

// The two axes are solved apart, so a caller whose child's height follows its width must already
// have put that height into `min`.
Rect2 fit_in_slot(const Rect2 &slot, Vec2 min, SizeFlags h, SizeFlags v) {
    Rect2 r;
    fit_axis(slot.position.x, slot.size.x, min.x, h.place, r.position.x, r.size.x);
    fit_axis(slot.position.y, slot.size.y, min.y, v.place, r.position.y, r.size.y);
    return r;
}

namespace {
void anchor_axis(float parent, float a0, float a1, float o0, float o1, float min, Grow grow, float &pos,
                 float &len) {
    float start = parent * a0 + o0, end = parent * a1 + o1;
    // When the anchored span is too short, the grow direction decides which edge stays put. An end
    // before the start counts as too short as well, given a minimum of zero or more.
    if (end - start < min) {
        switch (grow) {
        case Grow::End:
            end = start + min;
            break;
        case Grow::Begin:
            start = end - min;
            break;
        case Grow::Both:
            // The start moves first and the end follows from it. A span of 90 to 110 with a
            // minimum of 40 moves back by (40 - 20) / 2 = 10 and becomes 80 to 120.
            start -= (min - (end - start)) / 2;
            end = start + min;
            break;
        }
    }
    pos = start;
    len = end - start;
}
} // namespace

// No parent origin is added, so the result is relative to the parent's top left corner.
Rect2 anchored_rect(Vec2 parent_size, const AnchorLayout &l, Vec2 min) {
    Rect2 r;
    anchor_axis(parent_size.x, l.anchors.left, l.anchors.right, l.offsets.left, l.offsets.right, min.x,
                l.grow_horizontal, r.position.x, r.size.x);
    anchor_axis(parent_size.y, l.anchors.top, l.anchors.bottom, l.offsets.top, l.offsets.bottom, min.y,
                l.grow_vertical, r.position.y, r.size.y);
    return r;
}

// Each side is a fraction of the parent's size, in the order left, top, right, bottom. Equal
// fractions on an axis pin it to one line; 0 and 1 stretch it.
Sides preset_anchors(LayoutPreset p) {
    switch (p) {
    case LayoutPreset::TopLeft:
        return {0, 0, 0, 0};
    case LayoutPreset::TopRight:
        return {1, 0, 1, 0};
    case LayoutPreset::BottomLeft:
        return {0, 1, 0, 1};
    case LayoutPreset::BottomRight:
        return {1, 1, 1, 1};
    case LayoutPreset::CenterLeft:
        return {0, 0.5f, 0, 0.5f};
    case LayoutPreset::CenterTop:
        return {0.5f, 0, 0.5f, 0};
    case LayoutPreset::CenterRight:
        return {1, 0.5f, 1, 0.5f};
    case LayoutPreset::CenterBottom:
        return {0.5f, 1, 0.5f, 1};
    case LayoutPreset::Center:
        return {0.5f, 0.5f, 0.5f, 0.5f};
    case LayoutPreset::LeftWide:
        return {0, 0, 0, 1};
    case LayoutPreset::TopWide:
        return {0, 0, 1, 0};
    case LayoutPreset::RightWide:
        return {1, 0, 1, 1};
    case LayoutPreset::BottomWide:
        return {0, 1, 1, 1};
    case LayoutPreset::VCenterWide: // a full-width band across the middle
        return {0, 0.5f, 1, 0.5f};
    case LayoutPreset::HCenterWide: // a full-height column down the middle
        return {0.5f, 0, 0.5f, 1};
    case LayoutPreset::FullRect:
        return {0, 0, 1, 1};
    }
    // Reached only by a value outside the enum.
    return {};
}

namespace {
// Chooses offsets from the anchors alone. The exact float comparisons work because the presets use
// just 0, 0.5 and 1, which floats hold exactly.
void preset_axis(float a0, float a1, float size, float margin, float &o0, float &o1, Grow &grow) {
    if (a0 != a1) { // stretched over the parent
        // The size is not used here: the parent's length less a margin at both ends decides the
        // length.
        o0 = margin;
        o1 = -margin;
        grow = Grow::End;
    } else if (a0 == 0) {
        o0 = margin;
        o1 = margin + size;
        grow = Grow::End;
    } else if (a0 == 1) {
        // Offsets count back from the far edge: a size of 30 with a margin of 5 gives -35 and -5.
        // Growing towards the start keeps that margin when the content gets larger.
        o0 = -margin - size;
        o1 = -margin;
        grow = Grow::Begin;
    } else {
        // The margin plays no part when centred. An odd size of 25 gives -12 and 13, so the
        // offsets stay whole and the length is kept.
        o0 = -std::floor(size / 2);
        o1 = o0 + size;
        grow = Grow::Both;
    }
}
} // namespace

AnchorLayout preset_layout(LayoutPreset preset, Vec2 size, float margin) {
    AnchorLayout l;
    l.anchors = preset_anchors(preset);
    preset_axis(l.anchors.left, l.anchors.right, size.x, margin, l.offsets.left, l.offsets.right,
                l.grow_horizontal);
    preset_axis(l.anchors.top, l.anchors.bottom, size.y, margin, l.offsets.top, l.offsets.bottom,
                l.grow_vertical);
    return l;
}

std::vector<Rect2> box_layout(const BoxSetup &setup, std::span<const LayoutItem> items, const Rect2 &area) {
    // Hidden items keep this empty rectangle at the area's corner, so the result still matches
    // `items` index for index.
    std::vector<Rect2> out(items.size(), Rect2(area.position, Vec2()));
    std::vector<size_t> vis = visible_indices(items);
    if (vis.empty())
        return out;
    bool v = setup.vertical;
    float main_len = v ? area.size.y : area.size.x;
    float main_start = v ? area.position.y : area.position.x;
    // Gaps lie between visible items only, and the early return above keeps this count from going
    // below zero.
    float avail = main_len - setup.separation * float(vis.size() - 1);

    std::vector<float> mins, weights;
    for (size_t i : vis) {
        const LayoutItem &it = items[i];
        // In a column the width is already known, so the height can be asked for now. In a row it
        // must wait until the widths have been shared out.
        mins.push_back(v ? it.min_height_at(cross_width(it, area.size.x)) : it.min.x);
        SizeFlags f = v ? it.vertical : it.horizontal;
        // An expanding item with a zero or negative ratio gets no share and stays at its minimum.
        weights.push_back(f.expand ? std::max(0.0f, it.stretch_ratio) : 0.0f);
    }
    std::vector<float> lengths = distribute(mins, weights, avail);
    float used = 0;
    for (float l : lengths)
        used += l;
    float lead = 0;
    // Alignment matters when no item stretches, as stretching uses up the spare length. A run that
    // is too long gets no lead and overflows at the end.
    if (used < avail) {
        if (setup.align == BoxAlign::Center)
            lead = std::floor((avail - used) / 2);
        else if (setup.align == BoxAlign::End)
            lead = avail - used;
    }
    auto spans = place_run(main_start + lead, lengths, setup.separation);
    for (size_t k = 0; k < vis.size(); ++k) {
        const LayoutItem &it = items[vis[k]];
        Rect2 slot = v ? Rect2(area.position.x, spans[k].first, area.size.x, spans[k].second)
                       : Rect2(spans[k].first, area.position.y, spans[k].second, area.size.y);
        // In a row the slot's width is now final, so this is the first point where the child's
        // height can be found.
        Vec2 min(it.min.x, v ? mins[k] : it.min_height_at(cross_width(it, slot.size.x)));
        out[vis[k]] = fit_in_slot(slot, min, it.horizontal, it.vertical);
    }
    return out;
}

// Uses the plain minimum heights; heights that follow the width are left to box_height_for_width.
Vec2 box_minimum(const BoxSetup &setup, std::span<const LayoutItem> items) {
    Vec2 m;
    int n = 0;
    for (const LayoutItem &it : items) {
        if (!it.visible)
            continue;
        ++n;
        if (setup.vertical) {
            m.x = std::max(m.x, it.min.x);
            m.y += it.min.y;
        } else {
            m.x += it.min.x;
            m.y = std::max(m.y, it.min.y);
        }
    }
    // Without this check an empty box would have a gap subtracted from its size.
    if (n > 1)
        (setup.vertical ? m.y : m.x) += setup.separation * float(n - 1);
    return m;
}

float box_height_for_width(const BoxSetup &setup, std::span<const LayoutItem> items, float width) {
    if (setup.vertical) {
        float h = 0;
        int n = 0;
        for (const LayoutItem &it : items) {
            if (!it.visible)
                continue;
            h += it.min_height_at(cross_width(it, width));
            ++n;
        }
        return n > 1 ? h + setup.separation * float(n - 1) : h;
    }
    // A row needs the full layout to learn each child's width. The area's height of 0 does no
    // harm, because only the widths are read back.
    std::vector<Rect2> rects = box_layout(setup, items, Rect2(0, 0, width, 0));
    float h = 0;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].visible)
            h = std::max(h, items[i].min_height_at(rects[i].size.x));
    return h;
}

namespace {

// Minimum and weight of each column and row. Weights are just 0 or 1, so expanding tracks share
// equally and an item's stretch ratio has no effect in a grid.
struct GridTracks {
    std::vector<float> col_min, row_min;
    std::vector<float> col_weight, row_weight;
};

GridTracks grid_tracks(const GridSetup &setup, std::span<const LayoutItem> items,
                       const std::vector<size_t> &vis) {
    GridTracks t;
    // No more columns than visible items, so a lone item in a four-column grid gets the whole
    // width. The lower bound of 1 keeps the divisions below from dividing by zero.
    int cols = std::max(1, std::min(setup.columns, int(vis.size())));
    // Rounds up: 7 items in 3 columns need (7 + 2) / 3 = 3 rows.
    int rows = (int(vis.size()) + cols - 1) / cols;
    t.col_min.assign(cols, 0);
    t.col_weight.assign(cols, 0);
    t.row_min.assign(rows, 0);
    t.row_weight.assign(rows, 0);
    for (size_t k = 0; k < vis.size(); ++k) {
        const LayoutItem &it = items[vis[k]];
        // Cells are counted over the visible items, so a hidden one leaves no hole and the later
        // ones move up.
        int c = int(k) % cols, r = int(k) / cols;
        t.col_min[c] = std::max(t.col_min[c], it.min.x);
        t.row_min[r] = std::max(t.row_min[r], it.min.y);
        // One expanding item is enough to make its whole column or row expand.
        if (it.horizontal.expand)
            t.col_weight[c] = 1;
        if (it.vertical.expand)
            t.row_weight[r] = 1;
    }
    return t;
}

// Row minimums once the column widths are known (children whose height follows their width).
void grid_row_heights(std::span<const LayoutItem> items, const std::vector<size_t> &vis,
                      const std::vector<float> &col_w, std::vector<float> &row_min) {
    // Only raises the minimums it is given, so `row_min` must already be filled by grid_tracks,
    // and `col_w` must have one width for each of its columns.
    int cols = int(col_w.size());
    for (size_t k = 0; k < vis.size(); ++k) {
        const LayoutItem &it = items[vis[k]];
        int c = int(k) % cols, r = int(k) / cols;
        row_min[r] = std::max(row_min[r], it.min_height_at(cross_width(it, col_w[c])));
    }
}

float sum_with_gaps(const std::vector<float> &v, float gap) {
    float s = 0;
    for (float x : v)
        s += x;
    // The size is unsigned, so subtracting 1 from an empty list's size would wrap to a huge
    // number.
    return v.empty() ? 0 : s + gap * float(v.size() - 1);
}

} // namespace

std::vector<Rect2> grid_layout(const GridSetup &setup, std::span<const LayoutItem> items, const Rect2 &area) {
    std::vector<Rect2> out(items.size(), Rect2(area.position, Vec2()));
    std::vector<size_t> vis = visible_indices(items);
    if (vis.empty())
        return out;
    GridTracks t = grid_tracks(setup, items, vis);
    int cols = int(t.col_min.size()), rows = int(t.row_min.size());
    std::vector<float> col_w =
        distribute(t.col_min, t.col_weight, area.size.x - setup.h_separation * float(cols - 1));
    // Must run between the two distribute calls: it needs the final column widths, and the rows
    // are shared out from the minimums it raises.
    grid_row_heights(items, vis, col_w, t.row_min);
    std::vector<float> row_h =
        distribute(t.row_min, t.row_weight, area.size.y - setup.v_separation * float(rows - 1));
    auto xs = place_run(area.position.x, col_w, setup.h_separation);
    auto ys = place_run(area.position.y, row_h, setup.v_separation);
    for (size_t k = 0; k < vis.size(); ++k) {
        const LayoutItem &it = items[vis[k]];
        int c = int(k) % cols, r = int(k) / cols;
        Rect2 cell(xs[c].first, ys[r].first, xs[c].second, ys[r].second);
        Vec2 min(it.min.x, it.min_height_at(cross_width(it, cell.size.x)));
        out[vis[k]] = fit_in_slot(cell, min, it.horizontal, it.vertical);
    }
    return out;
}

Vec2 grid_minimum(const GridSetup &setup, std::span<const LayoutItem> items) {
    std::vector<size_t> vis = visible_indices(items);
    if (vis.empty())
        return {};
    GridTracks t = grid_tracks(setup, items, vis);
    return {sum_with_gaps(t.col_min, setup.h_separation), sum_with_gaps(t.row_min, setup.v_separation)};
}

// Repeats the column half of grid_layout, so the row heights are measured at the same column
// widths the layout would use.
float grid_height_for_width(const GridSetup &setup, std::span<const LayoutItem> items, float width) {
    std::vector<size_t> vis = visible_indices(items);
    if (vis.empty())
        return 0;
    GridTracks t = grid_tracks(setup, items, vis);
    int cols = int(t.col_min.size());
    std::vector<float> col_w =
        distribute(t.col_min, t.col_weight, width - setup.h_separation * float(cols - 1));
    grid_row_heights(items, vis, col_w, t.row_min);
    return sum_with_gaps(t.row_min, setup.v_separation);
}

std::vector<Rect2> margin_layout(const Sides &margins, std::span<const LayoutItem> items, const Rect2 &area) {
    // All visible children get this same slot and may overlap; they are not placed one after
    // another.
    Rect2 slot = inset(area, margins);
    std::vector<Rect2> out(items.size(), Rect2(slot.position, Vec2()));
    for (size_t i = 0; i < items.size(); ++i) {
        const LayoutItem &it = items[i];
        if (!it.visible)
            continue;
        Vec2 min(it.min.x, it.min_height_at(cross_width(it, slot.size.x)));
        out[i] = fit_in_slot(slot, min, it.horizontal, it.vertical);
    }
    return out;
}

Vec2 margin_minimum(const Sides &margins, std::span<const LayoutItem> items) {
    Vec2 m;
    for (const LayoutItem &it : items) {
        if (!it.visible)
            continue;
        m.x = std::max(m.x, it.min.x);
        m.y = std::max(m.y, it.min.y);
    }
    // The margins are added even when no child is visible.
    return m + margins.total();
}

float margin_height_for_width(const Sides &margins, std::span<const LayoutItem> items, float width) {
    // Clamped at zero just as inset does, so the heights are measured at the width the layout
    // gives.
    float inner = std::max(0.0f, width - margins.horizontal());
    float h = 0;
    for (const LayoutItem &it : items)
        if (it.visible)
            h = std::max(h, it.min_height_at(cross_width(it, inner)));
    return h + margins.vertical();
}

std::vector<Rect2> center_layout(bool use_top_left, std::span<const LayoutItem> items, const Rect2 &area) {
    std::vector<Rect2> out(items.size(), Rect2(area.position, Vec2()));
    for (size_t i = 0; i < items.size(); ++i) {
        const LayoutItem &it = items[i];
        if (!it.visible)
            continue;
        // Children take their minimum size here; their place flags are not consulted.
        Vec2 size(it.min.x, it.min_height_at(it.min.x));
        // With `use_top_left` the child is centred on the area's corner, so about half of it lies
        // above and to the left of the area.
        Vec2 pos = use_top_left ? area.position - (size * 0.5f).floor()
                                : area.position + ((area.size - size) * 0.5f).floor();
        out[i] = Rect2(pos, size);
    }
    return out;
}

Vec2 center_minimum(bool use_top_left, std::span<const LayoutItem> items) {
    // Children centred on the corner claim no room for themselves.
    if (use_top_left)
        return {};
    Vec2 m;
    for (const LayoutItem &it : items)
        if (it.visible)
            m = Vec2(std::max(m.x, it.min.x), std::max(m.y, it.min.y));
    return m;
}

float scroll_max(float content, float view) {
    return std::max(0.0f, content - view);
}

float clamp_scroll(float position, float content, float view) {
    // std::clamp would let a NaN through. An infinite position also goes back to the start, not to
    // the far end.
    if (!std::isfinite(position))
        return 0;
    return std::clamp(position, 0.0f, scroll_max(content, view));
}

float scroll_to_show(float position, float start, float length, float content, float view) {
    float p = position;
    // An item that fills the view or more is aligned by its start. Otherwise the view moves just
    // far enough: at position 50 with a view of 100, an item from 170 to 200 gives 100. One
    // already in view leaves the position alone, apart from the final clamp.
    if (length >= view || start < p)
        p = start;
    else if (start + length > p + view)
        p = start + length - view;
    return clamp_scroll(p, content, view);
}
