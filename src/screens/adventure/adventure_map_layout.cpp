/*
 * Turns measured sizes into board rectangles by plain arithmetic, with no tree and no state kept
 * between calls. `_layout_nodes` settles the top band and the packed doors first, because they
 * bound the band left for the markers. The band then gives the marker scale, the art crop and the
 * first marker positions. `_unstack` moves those apart, and the spurs are measured last, from
 * where the markers ended up. `fit_caption` stands apart and needs only a text measure.
 */
#include "screens/adventure/adventure_map_layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace adventure_map_layout {

// Widths 100, 100, 100 in a `row_width` of 250: the last door starts the bottom row, the middle
// one brings it to 208, and the first would need 316, so it opens the row above. Results keep the
// input order.
std::vector<Rect2> pack_doors(std::span<const Vec2> doors, float row_width, float right, float bottom) {
    std::vector<Rect2> out(doors.size());
    // Rows of door indexes, the bottom row first; each row lists its doors from the right.
    std::vector<std::vector<size_t>> rows;
    float used = 0;
    for (size_t n = doors.size(); n-- > 0;) {
        const float w = doors[n].x;
        // A door wider than the row is still placed, as it opens a row of its own.
        if (rows.empty() || (!rows.back().empty() && used + DOOR_GAP + w > row_width)) {
            rows.emplace_back();
            used = w;
        } else {
            used += DOOR_GAP + w;
        }
        rows.back().push_back(n);
    }
    float row_bottom = bottom;
    for (const std::vector<size_t> &row : rows) {
        float height = 0;
        for (size_t i : row)
            height = std::max(height, doors[i].y);
        float x = right;
        for (size_t i : row) {
            x -= doors[i].x;
            out[i] = Rect2(x, row_bottom - doors[i].y, doors[i].x, doors[i].y);
            x -= DOOR_GAP;
        }
        // The next row rests on the tallest door of this one, so doors of mixed heights do not
        // collide.
        row_bottom -= height + DOOR_GAP;
    }
    return out;
}

// At k = 1 and position (0, 0) the seal (40, 0, 120, 100) becomes (46, 6, 108, 88), the ribbon is
// (-55, 72, 310, 40) and the pill (12, 113, 176, 39). The ribbon reaches outside `rect`, so `rect`
// alone cannot tell whether two markers meet.
std::vector<Rect2> marker_parts(const Rect2 &rect, float k) {
    auto part = [&](const Rect2 &local) { return Rect2(rect.position + local.position * k, local.size * k); };
    Rect2 seal = part(SEAL_PART);
    seal = Rect2(seal.position + Vec2(6 * k, 6 * k), seal.size - Vec2(12 * k, 12 * k));
    return {seal, part(RIBBON_PART), part(PILL_PART)};
}

namespace {

// The largest overlap down the screen of `upper`'s parts over `lower`'s that lie across from each
// other; 0 when the two markers do not meet.
float part_overlap(const Rect2 &upper_rect, const Rect2 &lower_rect, float k) {
    const std::vector<Rect2> upper = marker_parts(upper_rect, k);
    const std::vector<Rect2> lower = marker_parts(lower_rect, k);
    bool meets = false;
    for (const Rect2 &u : upper)
        for (const Rect2 &l : lower)
            meets = meets || u.intersects(l);
    float overlap = 0;
    if (meets)
        for (const Rect2 &u : upper)
            for (const Rect2 &l : lower)
                if (u.left() < l.right() && l.left() < u.right())
                    overlap = std::max(overlap, u.bottom() - l.top());
    return overlap;
}

} // namespace

void _unstack(std::vector<Rect2> &markers, float k, float top, float bottom) {
    std::vector<size_t> order(markers.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // The order is fixed before anything moves; the stable sort keeps markers of equal height in
    // their given order.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return markers[a].top() > markers[b].top(); });
    for (size_t i = 0; i < order.size(); ++i) {
        // Taken here and not before the loop, because earlier rounds may have lifted this marker.
        // From now on the first pass leaves it where it is.
        const std::vector<Rect2> lower = marker_parts(markers[order[i]], k);
        for (size_t j = i + 1; j < order.size(); ++j) {
            Rect2 &upper_rect = markers[order[j]];
            const std::vector<Rect2> upper = marker_parts(upper_rect, k);
            bool meets = false;
            for (const Rect2 &u : upper)
                for (const Rect2 &l : lower)
                    meets = meets || u.intersects(l);
            if (!meets)
                continue;
            // The move clears every part that lies across from one of the lower marker's, not only
            // those meeting now: a pill lifted past a ribbon must not land on the seal above it.
            float overlap = 0;
            for (const Rect2 &u : upper)
                for (const Rect2 &l : lower)
                    if (u.left() < l.right() && l.left() < u.right())
                        overlap = std::max(overlap, u.bottom() - l.top());
            // With k = 1, the same x and tops 400 and 360, the upper pill ends at 512 and the
            // lower seal starts at 406. The overlap is 106, so the upper marker goes to 252 and
            // leaves a gap of 2.
            if (overlap > 0)
                upper_rect.position.y = std::max(top, upper_rect.position.y - (overlap + 2));
        }
    }
    // Two lifted against the top may still meet: from the highest, each marker below one it meets
    // goes down instead.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return markers[a].top() < markers[b].top(); });
    for (size_t i = 0; i < order.size(); ++i)
        for (size_t j = i + 1; j < order.size(); ++j) {
            Rect2 &lower = markers[order[j]];
            // Measured afresh for each pair, since `lower` may already have been pushed down by a
            // marker above it.
            const float overlap = part_overlap(markers[order[i]], lower, k);
            if (overlap > 0)
                lower.position.y =
                    std::min(std::max(top, bottom - lower.size.y), lower.position.y + overlap + 2);
        }
}

// Projects the point on each segment and keeps the nearest foot; a tie keeps the earlier one. For
// (4, 3) and a segment from (0, 0) to (10, 0), t is 40 / 100 and the answer is (4, 0).
Vec2 _nearest_on_road(Vec2 point, std::span<const Vec2> road) {
    if (road.empty())
        return point;
    Vec2 best = road[0];
    float best_d = (point - best).length_squared();
    for (size_t i = 0; i + 1 < road.size(); ++i) {
        const Vec2 a = road[i], ab = road[i + 1] - road[i];
        const float len2 = ab.length_squared();
        // Two equal road points give a segment of length 0, which would divide by zero; its start
        // is used instead.
        const float t = len2 > 0 ? std::clamp((point - a).dot(ab) / len2, 0.0f, 1.0f) : 0.0f;
        const Vec2 at = a + ab * t;
        const float d = (point - at).length_squared();
        if (d < best_d) {
            best_d = d;
            best = at;
        }
    }
    return best;
}

Output _layout_nodes(const Input &in) {
    Output out;
    const float W = in.board.x, H = in.board.y;
    if (W <= 0 || H <= 0)
        return out;

    // The top band: the toggle at the left, the title centred but clear of it, the actions under both.
    out.toggle = Rect2(Vec2(MAP_INSET, 14), in.toggle);
    // On a board 600 wide the centred title starts at 140; a toggle ending at 170 pushes it to
    // 178.
    const float title_x = std::max((W - TITLE_SIZE.x) / 2, out.toggle.right() + 8);
    out.title = Rect2(Vec2(title_x, out.toggle.top() + (in.toggle.y - TITLE_SIZE.y) / 2), TITLE_SIZE);
    float top = std::max(out.toggle.bottom(), out.title.bottom());
    if (in.actions.x > 0 && in.actions.y > 0) {
        out.actions = Rect2(Vec2((W - in.actions.x) / 2, top + 4), in.actions);
        top = out.actions.bottom();
    }

    // The corner doors, and the floor they leave the markers.
    out.doors = pack_doors(in.doors, W - 2 * MAP_INSET, W - MAP_INSET, H - MAP_INSET);
    float bottom = H - MAP_INSET;
    float upper_top = bottom, upper_left = W;
    bool stacked = false;
    if (!out.doors.empty()) {
        // Packing starts from the last door, so that one stands in the bottom row. A door ending
        // at or above its top belongs to a higher row, which limits just the markers that reach
        // across to it.
        const float bottom_row_top = out.doors.back().top();
        for (const Rect2 &d : out.doors) {
            bottom = std::min(bottom, d.top());
            if (d.bottom() <= bottom_row_top) {
                stacked = true;
                upper_top = std::min(upper_top, d.top());
                upper_left = std::min(upper_left, d.left());
            }
        }
        if (stacked)
            bottom = bottom_row_top;
    }
    top += 6;
    bottom -= 6;
    out.top = top;
    out.bottom = bottom;

    // The art covers the board; the markers shrink to fit the band.
    const float s = std::max(W / ART_SIZE.x, H / ART_SIZE.y);
    float min_y = 0, max_y = ART_SIZE.y;
    if (!in.places.empty()) {
        min_y = max_y = in.places[0].y;
        for (Vec2 p : in.places) {
            min_y = std::min(min_y, p.y);
            max_y = std::max(max_y, p.y);
        }
    }
    const float spread = (max_y - min_y) * s;
    float k = std::clamp(W / 400.0f, 0.68f, 1.0f);
    // W = 360 gives 0.9; a band of 600 with a spread of 480 leaves 120 / 152, so k drops to about
    // 0.79. Below 0.6 it stops shrinking, and the clamps and `_unstack` must cope with the tight
    // band.
    k = std::clamp(std::min(k, (bottom - top - spread) / NODE_SIZE.y), 0.6f, 1.0f);

    // Centre the art across; down, centre the markers' block in the band without showing past the art.
    Vec2 crop((ART_SIZE.x * s - W) / 2, 0);
    const float block_h = spread + NODE_SIZE.y * k;
    const float block_top = top + (bottom - top - block_h) / 2;
    // Solved so that the highest marker's top lands on `block_top`; the clamp keeps the crop
    // inside the scaled art.
    crop.y = std::clamp(min_y * s - ANCHOR_DROP * k - block_top, 0.0f, std::max(0.0f, ART_SIZE.y * s - H));
    out.art_scale = s;
    out.art_crop = crop;
    out.k = k;
    // Text drawn at scale k must not look smaller than the floor: k = 0.8 gives 20 and k = 0.6
    // gives 27. The small subtraction stops a rounding error from turning 20 into 21.
    out.title_floor = std::max(int(TITLE_FLOOR), int(std::ceil(TITLE_FLOOR / k - 1e-4f)));
    out.pill_max = std::max(24, out.title_floor);

    const Vec2 size = NODE_SIZE * k;
    const float overhang = RIBBON_OVERHANG * k;
    for (Vec2 p : in.places) {
        const Vec2 at = p * s - crop;
        // The limits count the ribbon's overhang: W = 400 and k = 1 allow 75 to 125. The inner max
        // keeps the upper limit from falling under the lower one, which `std::clamp` requires.
        const float left = std::clamp(at.x - size.x / 2, MAP_INSET + overhang,
                                      std::max(MAP_INSET + overhang, W - MAP_INSET - overhang - size.x));
        // Markers reaching under the upper door rows stay above them.
        float floor = bottom;
        if (stacked && left + size.x + overhang > upper_left - 6)
            floor = std::min(floor, upper_top - 6);
        const float y = std::clamp(at.y - ANCHOR_DROP * k, top, std::max(top, floor - size.y));
        out.markers.emplace_back(Vec2(left, y), size);
    }
    _unstack(out.markers, k, top, bottom);

    for (const Rect2 &m : out.markers) {
        // Undoes the scale and crop, so a marker that was not moved gets its own place back. With
        // an empty road `near` equals the anchor and no spur is made.
        const Vec2 anchor = (Vec2(m.center().x, m.top() + ANCHOR_DROP * k) + crop) / s;
        const Vec2 near = _nearest_on_road(anchor, in.road);
        if ((anchor - near).length() > SPUR_MIN)
            out.spurs.push_back({anchor, near});
    }
    return out;
}

CaptionFit fit_caption(std::string_view caption, float width, int largest, int smallest,
                       const std::function<float(std::string_view, int)> &measure) {
    CaptionFit fit;
    fit.wrap = caption.find(' ') != std::string_view::npos && measure(caption, largest) > width;
    std::string_view widest = caption;
    if (fit.wrap) {
        widest = {};
        float most = -1;
        size_t start = 0;
        // "OLD MINE" gives the words 0 to 3 and 4 to 8; `start` then becomes 9, past the length,
        // and the loop ends.
        while (start <= caption.size()) {
            const size_t end = std::min(caption.find(' ', start), caption.size());
            const std::string_view word = caption.substr(start, end - start);
            if (const float w = measure(word, largest); w > most) {
                most = w;
                widest = word;
            }
            start = end + 1;
        }
    }
    fit.size = largest;
    // Stops at `smallest` even when the text is still too wide.
    while (fit.size > smallest && measure(widest, fit.size) > width)
        --fit.size;
    return fit;
}

} // namespace adventure_map_layout
