/*
 * Geometry and timing functions that keep no state: the overlay passes in its view, the target and
 * the seconds elapsed, and gets rectangles, opacities and frame numbers back. The rectangles
 * passed to one call must share one coordinate space, and the results come back in it.
 */
#include "screens/tutorial/tutorial_overlay_layout.h"

#include <algorithm>
#include <cmath>

namespace tutorial_overlay_layout {

std::array<Rect2, 4> dims(const Rect2 &view, const Rect2 &hole) {
    const float above = std::max(0.0f, hole.top() - view.top());
    const float below = std::max(0.0f, view.bottom() - hole.bottom());
    const float left = std::max(0.0f, hole.left() - view.left());
    const float right = std::max(0.0f, view.right() - hole.right());
    const float height = std::max(0.0f, hole.size.y);
    return {Rect2(view.left(), view.top(), view.size.x, above),
            Rect2(view.left(), hole.bottom(), view.size.x, below),
            Rect2(view.left(), hole.top(), left, height), Rect2(hole.right(), hole.top(), right, height)};
}

Rect2 box(const Rect2 &safe, float height, const Rect2 *hole, bool hand) {
    const float w = std::min(BOX_W, std::max(0.0f, safe.size.x));
    const float h = std::max(BOX_MIN_H, height);
    float x = safe.left() + (safe.size.x - w) * 0.5f;
    float y = safe.top() + (safe.size.y - h) * 0.5f;
    if (hole) {
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // does not allow.
        x = std::clamp(hole->center().x - w * 0.5f, safe.left(), std::max(safe.left(), safe.right() - w));
        // With the hole's top at 300, a 100 high box and the hand showing, this is 300 - 14 - 84 -
        // 100 = 102.
        const float above = hole->top() - GAP - (hand ? HAND_ROOM : 0.0f) - h;
        if (above >= safe.top())
            y = above;
        else if (hole->bottom() + GAP + h <= safe.bottom())
            y = hole->bottom() + GAP;
        else if (hole->center().y > safe.center().y)
            y = safe.top();
        else
            y = safe.bottom() - h;
    }
    // A box taller than the safe area keeps its top edge inside and runs out at the bottom.
    y = std::max(safe.top(), std::min(y, safe.bottom() - h));
    return Rect2(x, y, w, h);
}

Hand hand(const Rect2 &view, const Rect2 &target, Vec2 size, float bob) {
    Hand out;
    const float x = std::clamp(target.center().x - size.x * 0.5f, view.left(),
                               std::max(view.left(), view.right() - size.x));
    const float top = target.top() + HAND_OVERLAP - size.y - bob;
    if (top >= view.top()) {
        out.rect = Rect2(x, top, size.x, size.y);
        return out;
    }
    out.flipped = true;
    out.rect = Rect2(x, target.bottom() - HAND_OVERLAP + bob, size.x, size.y);
    return out;
}

float frame_alpha(double t) {
    // The sine is mapped to 0..1, so the opacity runs from 0.65 to 1.
    return float(0.65 + 0.35 * (0.5 + 0.5 * std::sin(4.0 * t)));
}

float hand_bob(double t) {
    return float(6.0 * (0.5 + 0.5 * std::sin(5.0 * t)));
}

int hand_frame(double t, int frames) {
    if (frames <= 0)
        return 0;
    return int(std::floor(6.0 * t)) % frames;
}

int strip_frames(int width, int height, int hint) {
    if (width <= 0 || height <= 0)
        return 0;
    if (hint > 0 && width % hint == 0)
        return hint;
    // A 500 by 100 picture fails a hint of 6 and falls back to 500 / 100 = 5 frames.
    return std::max(1, width / height);
}

} // namespace tutorial_overlay_layout
