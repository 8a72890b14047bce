#pragma once
// Where the adventure map puts its markers, over plain rectangles and polylines: the top band, the
// corner doors packed in rows, the art's scale and crop that keep every marker on the board, the
// marker scale, the title floor, the overlap removal and the spurs to the road. The map screen
// measures its controls, calls `_layout_nodes` and places what it answers; the tests drive it
// without a tree.

#include "engine/geometry.h"

#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace adventure_map_layout {

// The map art every place is given in.
inline constexpr Vec2 ART_SIZE{384, 640};
inline constexpr float MAP_INSET = 20;
// A marker at scale 1, and its parts in its own units: the seal, the title ribbon (wider than the
// marker, overhanging both sides) and the access pill.
inline constexpr Vec2 NODE_SIZE{200, 152};
inline constexpr float RIBBON_W = 310;
inline constexpr float RIBBON_OVERHANG = (RIBBON_W - NODE_SIZE.x) / 2;
inline constexpr Rect2 SEAL_PART{40, 0, 120, 100};
inline constexpr Rect2 RIBBON_PART{-RIBBON_OVERHANG, 72, RIBBON_W, 40};
inline constexpr Vec2 PILL_SIZE{176, 39};
inline constexpr Rect2 PILL_PART{(NODE_SIZE.x - PILL_SIZE.x) / 2, NODE_SIZE.y - PILL_SIZE.y, PILL_SIZE.x,
                                 PILL_SIZE.y};
// A marker's place lies this far below its top (at scale 1).
inline constexpr float ANCHOR_DROP = 36;
inline constexpr Vec2 TITLE_SIZE{320, 46};
inline constexpr float DOOR_GAP = 8;
// A spur is drawn only when its marker stands further than this from the road (art pixels).
inline constexpr float SPUR_MIN = 8;
inline constexpr float TITLE_FLOOR = 16;

// What the screen measured.
struct Input {
    Vec2 board;
    // The toggle's minimum size, the action row's (zero without buttons) and every visible door's
    // size, in order.
    Vec2 toggle;
    Vec2 actions;
    std::vector<Vec2> doors;
    // The markers' places in art pixels.
    std::vector<Vec2> places;
    // The road in art pixels.
    std::vector<Vec2> road;
};

struct Output {
    Rect2 toggle, title, actions;
    std::vector<Rect2> doors;
    // The band the markers keep to.
    float top = 0, bottom = 0;
    // The art's scale and the top-left of its visible part, for the board.
    float art_scale = 1;
    Vec2 art_crop;
    // The marker scale, the title floor (in marker units) and the pill text's largest size.
    float k = 1;
    int title_floor = 16;
    int pill_max = 24;
    // Each marker's rectangle on the board (its size is `NODE_SIZE` × k).
    std::vector<Rect2> markers;
    // Polylines in art pixels from a marker's anchor to the road.
    std::vector<std::vector<Vec2>> spurs;
};

// Rows of doors packed from the last backwards within `row_width`, right-aligned at `right`, the
// bottom row resting on `bottom`; answers each door's rectangle.
std::vector<Rect2> pack_doors(std::span<const Vec2> doors, float row_width, float right, float bottom);

// The whole layout; nothing is placed (an empty answer) while the board has no size.
Output _layout_nodes(const Input &in);

// The marker's parts on the board, for a marker at `rect` drawn at scale `k`: the seal shrunk by
// 6 k on each side, the ribbon and the pill.
std::vector<Rect2> marker_parts(const Rect2 &rect, float k);

// Moves markers up until none meets another: from the lowest on screen, every marker above it that
// meets it moves up by the largest overlap of their parts that lie across from each other, plus 2,
// never above `top`. Markers held at `top` that still meet are then pushed down the same way, never
// below `bottom`.
void _unstack(std::vector<Rect2> &markers, float k, float top, float bottom = INFINITY);

// A door's caption: it wraps by words when it has a space and, at the largest size, is wider than
// `width`; its size is the largest from `largest` down to `smallest` at which it (the longest word
// when wrapping) fits `width`. `measure` gives a text's width at a size.
struct CaptionFit {
    bool wrap = false;
    int size = 18;
};
CaptionFit fit_caption(std::string_view caption, float width, int largest, int smallest,
                       const std::function<float(std::string_view, int)> &measure);

// The closest point of the road to `point` (the point itself for an empty road).
Vec2 _nearest_on_road(Vec2 point, std::span<const Vec2> road);

} // namespace adventure_map_layout
