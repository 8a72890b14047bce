/*
 * Draws the chest from front-facing frames and falls back to the parent's drawing when no canvas
 * or picture is available. After a front drawing it adds the payout and records the values used in
 * `_front_witness`; the fallback leaves that record as it was.
 */
#include "presentation/front_mimic_view.h"

#include <algorithm>
#include <cmath>
#include <string>

int FrontMimicView::front_frame(double jaw) {
    if (!std::isfinite(jaw))
        jaw = 0.0;
    // Rounds to the nearest of four frames: 0.5 gives floor(2.0), frame 2, and frame 3 starts at
    // 5/6. Clamping precedes the integer cast, which would be undefined for huge values.
    return std::clamp(int(std::floor(std::clamp(jaw, 0.0, 1.0) * 3.0 + 0.5)), 0, 3);
}

void FrontMimicView::_draw_mimic(Vec2 p, double jaw, double alpha, const Dict &payout) {
    Canvas *canvas = _target();
    const int frame = front_frame(jaw);
    const TextureRef picture =
        canvas ? _cached_picture("mimic_front_" + std::to_string(frame), FRONT_FRAMES[size_t(frame)])
               : nullptr;
    if (!picture) {
        ArcSkillView::_draw_mimic(p, jaw, alpha, payout);
        return;
    }
    // Puts the foot pixel on `p`: at scale 0.6875 the corner lies about 43 units left and 77.7
    // above it.
    const Vec2 corner = p - FRONT_PIVOT * float(FRONT_SCALE);
    const float side = float(FRONT_SIDE);
    canvas->draw_texture_rect(picture, Rect2(corner, Vec2(side, side)), WHITE.with_alpha(float(alpha)));
    _draw_mimic_payout(p, jaw, alpha, payout);
    _front_witness = Dict{{"frame", frame},
                          {"jaw", jaw},
                          {"alpha", alpha},
                          {"position", List{p.x, p.y}},
                          {"pivot", List{FRONT_PIVOT.x, FRONT_PIVOT.y}},
                          {"native_scale", FRONT_SCALE},
                          {"support_plane_canvas", _view_to_screen(p).y},
                          {"owner", "inherited_Core_reward_only"}};
}
