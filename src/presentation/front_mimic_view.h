#pragma once
// The front mimic layer: the field chest and the opened chest of a field reward drawn facing the
// viewer from four jaw frames. Without those frames the atlas's side sheet draws it, so a chest is
// never invisible.

#include "presentation/arc_skill_view.h"

#include <array>

class FrontMimicView : public ArcSkillView {
public:
    // Jaw frames 0 to 3 (the file numbered 02 is not drawn).
    static constexpr std::array<const char *, 4> FRONT_FRAMES = {
        "assets/presentation/mimic_front/gothic_mimic_front_opening_v01_frame_00.png",
        "assets/presentation/mimic_front/gothic_mimic_front_opening_v01_frame_01.png",
        "assets/presentation/mimic_front/gothic_mimic_front_opening_v01_frame_03.png",
        "assets/presentation/mimic_front/gothic_mimic_front_opening_v01_frame_04.png"};
    // The foot pixel of a frame and the world units per frame pixel.
    static constexpr Vec2 FRONT_PIVOT{62.5f, 113.0f};
    static constexpr double FRONT_SCALE = 88.0 / 128.0;
    static constexpr double FRONT_SIDE = 88.0;

    // The jaw frame of an opening from 0 (shut) to 1 (open).
    static int front_frame(double jaw);
    void _draw_mimic(Vec2 p, double jaw, double alpha, const Dict &payout = {}) override;
    const Dict &front_mimic_witness() const { return _front_witness; }

private:
    Dict _front_witness;
};
