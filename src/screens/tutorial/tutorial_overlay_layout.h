#pragma once
// Where the tutorial overlay puts its parts, as plain rectangles: the four dims around the hole over
// the target, the message box by its order of preference, the hand hovering over the target (or
// under it, flipped, when there is no room above), the animation's timing and the frames of a strip.

#include "engine/geometry.h"

#include <array>

namespace tutorial_overlay_layout {

inline constexpr float PAD = 8, GAP = 14, BOX_W = 520, BOX_MIN_H = 80, SAFE_INSET = 8, HAND_ROOM = 84;
inline constexpr float IMAGE_FRAME_OUT = 10, DRAWN_FRAME_OUT = 2, HAND_OVERLAP = 10;
inline constexpr double FX_FPS = 14;

// The four dims around `hole` within `view`: above and below across the full width, left and right
// at the hole's height; never a negative size.
std::array<Rect2, 4> dims(const Rect2 &view, const Rect2 &hole);

// The message box of `height` (at least `BOX_MIN_H`) inside `safe`: centred without a hole; with
// one, its left edge at the hole's centre less half its width (kept inside), and above it (leaving room
// for the hand when it shows),
// below it, at the top when the hole lies low, else at the bottom; clamped into `safe`.
Rect2 box(const Rect2 &safe, float height, const Rect2 *hole, bool hand);

struct Hand {
    Rect2 rect;
    bool flipped = false;
};
// The hand of `size` over `target` within `view`, lifted by `bob` px: its bottom `HAND_OVERLAP` below
// the target's top; flipped under the target when that would leave the view.
Hand hand(const Rect2 &view, const Rect2 &target, Vec2 size, float bob);

// The frame's opacity and the hand's bob and frame at `t` seconds of animation.
float frame_alpha(double t);
float hand_bob(double t);
int hand_frame(double t, int frames);

// The number of frames of a strip `width` × `height`: the hint when above 0 and dividing the width,
// else the width over the height, at least 1; 0 for an empty picture.
int strip_frames(int width, int height, int hint);

} // namespace tutorial_overlay_layout
