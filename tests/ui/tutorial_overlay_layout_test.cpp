// The tutorial overlay's layout model: the dims around the hole, the message box's places, the
// hand over or under its target, the animation's timing and the frames of a strip.

#include "screens/tutorial/tutorial_overlay_layout.h"

#include <gtest/gtest.h>

namespace {

namespace tl = tutorial_overlay_layout;

// Lets the first test add up pieces: four dims and a hole that don't overlap and lie inside the
// view tile it exactly when their areas sum to the view's.
float area(const Rect2 &r) {
    return r.size.x * r.size.y;
}

TEST(TutorialOverlayLayout, FourDimsCoverTheViewAroundTheHoleExactly) {
    const Rect2 view(0, 0, 720, 1280);
    // One hole in the open, one in the top left corner, one in the bottom right corner and one
    // across the full width. The last three touch edges, so some dims shrink to nothing and must
    // not go negative.
    const Rect2 holes[] = {Rect2(100, 300, 200, 80), Rect2(0, 0, 120, 60), Rect2(600, 1200, 120, 80),
                           Rect2(0, 500, 720, 100)};
    for (const Rect2 &hole : holes) {
        SCOPED_TRACE(hole.left());
        const std::array<Rect2, 4> d = tl::dims(view, hole);
        float covered = area(hole);
        for (size_t i = 0; i < d.size(); ++i) {
            EXPECT_GE(d[i].size.x, 0);
            EXPECT_GE(d[i].size.y, 0);
            EXPECT_FALSE(d[i].intersects(hole)) << i;
            for (size_t j = i + 1; j < d.size(); ++j)
                EXPECT_FALSE(d[i].intersects(d[j])) << i << " " << j;
            if (!d[i].empty())
                EXPECT_EQ(d[i].intersection(view), d[i]) << "inside the view";
            covered += area(d[i]);
        }
        EXPECT_FLOAT_EQ(covered, area(view)) << "nothing left uncovered";
    }
    // The order is fixed: above, below, left, right. The first two take the full width and the
    // sides only the hole's height, so the lower dim starts at 300 + 80 = 380 and is 1280 - 380 =
    // 900 high.
    const std::array<Rect2, 4> d = tl::dims(view, Rect2(100, 300, 200, 80));
    EXPECT_EQ(d[0], Rect2(0, 0, 720, 300));
    EXPECT_EQ(d[1], Rect2(0, 380, 720, 900));
    EXPECT_EQ(d[2], Rect2(0, 300, 100, 80));
    EXPECT_EQ(d[3], Rect2(300, 300, 420, 80));
}

TEST(TutorialOverlayLayout, TheBoxTakesItsPlaceByPreference) {
    const Rect2 safe(8, 8, 704, 1264);
    // The box here is 520 wide and 100 high. Above a hole at 700 it ends 14 short, at 700 - 100 -
    // 14 = 586, and the hand takes 84 more. When neither side has room, the hole's middle decides:
    // 650 is below the safe middle of 640 and sends the box to the top, 610 to the bottom.
    struct Case {
        const char *what;
        Rect2 hole;
        bool has_hole, hand;
        Rect2 want;
    } cases[] = {
        {"no target: centred", Rect2(), false, false, Rect2(100, 590, 520, 100)},
        {"above the hole", Rect2(300, 700, 120, 60), true, false, Rect2(100, 586, 520, 100)},
        {"above, with room for the hand", Rect2(300, 700, 120, 60), true, true, Rect2(100, 502, 520, 100)},
        {"below a hole near the top", Rect2(300, 40, 120, 60), true, false, Rect2(100, 114, 520, 100)},
        {"kept inside at the left", Rect2(0, 700, 40, 60), true, false, Rect2(8, 586, 520, 100)},
        {"kept inside at the right", Rect2(680, 700, 40, 60), true, false, Rect2(192, 586, 520, 100)},
        {"a tall low hole: at the top", Rect2(100, 60, 500, 1180), true, false, Rect2(90, 8, 520, 100)},
        {"a tall high hole: at the bottom", Rect2(100, 20, 500, 1180), true, false,
         Rect2(90, 1172, 520, 100)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tl::box(safe, 100, c.has_hole ? &c.hole : nullptr, c.hand), c.want);
    }
    // A narrow safe rectangle gives its width; a short box is at least 80 high.
    EXPECT_EQ(tl::box(Rect2(8, 8, 300, 600), 40, nullptr, false), Rect2(8, 268, 300, 80));
}

TEST(TutorialOverlayLayout, TheHandHoversOverItsTargetOrPointsUpFromBelow) {
    const Rect2 view(0, 0, 720, 1280);
    const Vec2 size(80, 96);
    // The hand overlaps the hole's edge by 10, and the bob of 3 moves it away from the target.
    // Over the second hole it would start at 20 + 10 - 96 - 3 = -69, outside the view, so it flips
    // below.
    const tl::Hand over = tl::hand(view, Rect2(300, 600, 120, 60), size, 3);
    EXPECT_FALSE(over.flipped);
    EXPECT_EQ(over.rect, Rect2(320, 600 + 10 - 96 - 3, 80, 96));
    const tl::Hand under = tl::hand(view, Rect2(300, 20, 120, 60), size, 3);
    EXPECT_TRUE(under.flipped);
    EXPECT_EQ(under.rect, Rect2(320, 80 - 10 + 3, 80, 96));
    EXPECT_EQ(tl::hand(view, Rect2(690, 600, 30, 40), size, 0).rect.right(), 720) << "kept inside the view";
}

TEST(TutorialOverlayLayout, TimingAndStrips) {
    EXPECT_FLOAT_EQ(tl::frame_alpha(0), 0.825f);
    for (double t = 0; t < 3; t += 0.05) {
        EXPECT_GE(tl::frame_alpha(t), 0.65f - 1e-6f);
        EXPECT_LE(tl::frame_alpha(t), 1.0f + 1e-6f);
        EXPECT_GE(tl::hand_bob(t), 0.0f);
        EXPECT_LE(tl::hand_bob(t), 6.0f + 1e-6f);
    }
    // The later time gives the lower index, so the strip wraps round. A strip of no frames gives 0
    // and must not divide by its count.
    EXPECT_EQ(tl::hand_frame(0.5, 4), 3);
    EXPECT_EQ(tl::hand_frame(1.0, 4), 2);
    EXPECT_EQ(tl::hand_frame(1.0, 0), 0);
    // With no hint, square frames are counted: 96 / 24 = 4. A hint of 6 gives way to the 5 squares
    // a 500 by 100 strip holds, a narrow picture is still one frame, and an empty side gives none.
    struct Case {
        int w, h, hint, frames;
    } strips[] = {{96, 24, 0, 4}, {600, 100, 6, 6}, {500, 100, 6, 5},
                  {10, 20, 0, 1}, {0, 20, 4, 0},    {64, 0, 0, 0}};
    for (const Case &c : strips)
        EXPECT_EQ(tl::strip_frames(c.w, c.h, c.hint), c.frames) << c.w << "x" << c.h << " " << c.hint;
}

} // namespace
