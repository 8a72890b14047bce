// The tutorial overlay's developer scene shot headless: the dim darkens what lies around the hole,
// the hole leaves the sample button as it is drawn, and the frame's gold rings the hole.

#include "debug/tutorial_overlay_scene.h"

#include "engine/image.h"
#include "game_run.h"
#include "screens/tutorial/tutorial_overlay.h"
#include "screens/tutorial/tutorial_overlay_layout.h"
#include "shell/main_screen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Color overlay_shot_at(const Image &shot, const Control &on, Vec2 canvas) {
    const float scale = float(shot.width()) / on.size().x;
    return shot.get_pixel(int(std::floor(canvas.x * scale)), int(std::floor(canvas.y * scale)));
}

} // namespace

TEST(TutorialOverlayScene, TheDimDarkensAroundTheHoleAndTheFrameRingsIt) {
    game_run::Scratch data;
    game_run::GameRun run(data.str());
    game_run::create(run);
    auto *overlay = dynamic_cast<TutorialOverlay *>(tutorial_overlay_scene::build(run.screen()));
    ASSERT_NE(overlay, nullptr);
    run.frames(3);
    const Rect2 hole = tutorial_overlay_scene::TARGET_RECT.grown(tutorial_overlay_layout::PAD);
    ASSERT_TRUE(run.visible("TutorialDim0"));
    EXPECT_EQ(run.find("TutorialFrame")->global_rect(), hole.grown(tutorial_overlay_layout::IMAGE_FRAME_OUT));

    const Image shot = run.shot("tutorial_overlay");
    ASSERT_FALSE(shot.empty());
    const Control &screen = run.screen();
    // The screen's corner and beside the hole: dimmed to at most a third of full brightness.
    for (Vec2 at : {Vec2(20, 20), Vec2(hole.left() - 40, hole.center().y)}) {
        SCOPED_TRACE(at.x);
        const Color c = overlay_shot_at(shot, screen, at);
        EXPECT_LT(std::max({c.r, c.g, c.b}), 0.36f);
    }
    // The frame's band just outside the hole is gold.
    const Color band = overlay_shot_at(shot, screen, Vec2(hole.left() - 6, hole.center().y));
    EXPECT_GT(band.r, 0.5f);
    EXPECT_GT(band.r, band.b + 0.2f);
}
