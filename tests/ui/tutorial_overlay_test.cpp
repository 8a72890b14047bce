// The tutorial overlay on the game screen, with the clock driven by hand: the dims around the hole,
// the box's place, unchanged targets costing no layout, swallowed taps, and the early and late
// presses that still reach a button as the overlay hides. Most run without the tutorial art, so the
// frame is the drawn one, no hand shows and effects play nothing; one runs with the shipped art.

#include "base/clock.h"
#include "game_run.h"
#include "screens/tutorial/tutorial_overlay.h"
#include "screens/tutorial/tutorial_overlay_layout.h"
#include "shell/main_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace game_run;
namespace tl = tutorial_overlay_layout;

// The tests' packaged root, without the tutorial art unless `art`.
std::string overlay_pack(const Scratch &scratch, bool art) {
    if (art)
        return DRAVIK_PACK_DIR;
    mirror_pack(DRAVIK_PACK_DIR, scratch.path, {"assets/presentation/tutorial_v1"});
    return scratch.str();
}

struct OverlayRun {
    explicit OverlayRun(bool art = false) : run(data.str(), overlay_pack(pack, art), nullptr, &clock) {
        create(run);
        overlay = run.screen().add(std::make_unique<TutorialOverlay>(run.screen()));
        overlay->next_pressed.connect([this] { ++nexts; });
        overlay->skip_pressed.connect([this] { ++skips; });
        run.frames(1);
    }
    void message(std::string next = "Next") {
        overlay->show_message(
            TutorialOverlay::Message{"Title", "Tap the glowing button.", "", next, "", true});
        run.frames(2);
    }
    Rect2 rect(const char *name) { return run.find(name)->global_rect(); }
    void tap_at(Vec2 at) {
        run.input().pointer_down(at);
        run.input().pointer_up(at);
        run.frames(1);
    }
    Scratch data, pack;
    ManualClock clock;
    GameRun run;
    TutorialOverlay *overlay = nullptr;
    int nexts = 0, skips = 0;
};

TEST(TutorialOverlay, FourDimsSurroundTheHoleAndTheBoxKeepsClearOfIt) {
    OverlayRun o;
    o.message();
    const Rect2 target(200, 700, 160, 60);
    o.overlay->set_target(target, true);
    o.run.frames(1);
    const Rect2 view = o.overlay->global_rect();
    const Rect2 hole = target.grown(tl::PAD);
    const std::array<Rect2, 4> want = tl::dims(Rect2(Vec2(), view.size), hole);
    for (int i = 0; i < 4; ++i) {
        const std::string name = "TutorialDim" + std::to_string(i);
        EXPECT_TRUE(o.run.visible(name)) << name;
        EXPECT_EQ(o.rect(name.c_str()), want[size_t(i)]) << name;
    }
    EXPECT_TRUE(o.overlay->is_blocking());
    EXPECT_EQ(o.overlay->target_rect(), hole);
    EXPECT_EQ(o.rect("TutorialFrame"), hole.grown(tl::DRAWN_FRAME_OUT)) << "the drawn frame";
    EXPECT_FALSE(o.run.visible("TutorialHand")) << "no hand art";
    const Rect2 box = o.overlay->box_rect();
    EXPECT_LE(box.bottom(), hole.top() - tl::GAP + 0.5f) << "above the hole";

    // A tap on a dim reaches nothing below; the hole lets it through.
    EXPECT_EQ(o.run.input().control_at(Vec2(20, 20))->name(), "TutorialDim0");

    // A target of zero width counts as none: no dims, no frame, the box centred.
    o.overlay->set_target(Rect2(200, 700, 0, 60), true);
    o.run.frames(1);
    EXPECT_FALSE(o.overlay->has_target());
    EXPECT_FALSE(o.run.visible("TutorialDim0"));
    EXPECT_FALSE(o.run.visible("TutorialFrame"));
    EXPECT_NEAR(o.overlay->box_rect().center().x, view.center().x, 1.0f);
    EXPECT_NEAR(o.overlay->box_rect().center().y, view.center().y, 1.0f);
}

TEST(TutorialOverlay, TheSameTargetTwiceLaysOutOnce) {
    OverlayRun o;
    o.message();
    o.overlay->set_target(Rect2(100, 900, 120, 50), true);
    const int once = o.overlay->layouts();
    o.overlay->set_target(Rect2(100, 900, 120, 50), true);
    EXPECT_EQ(o.overlay->layouts(), once);
    o.overlay->set_target(Rect2(100, 901, 120, 50), true);
    EXPECT_EQ(o.overlay->layouts(), once + 1);
}

TEST(TutorialOverlay, ANarrowSafeAreaGivesTheBoxItsWidth) {
    OverlayRun o;
    const float width = o.overlay->global_rect().size.x;
    o.overlay->set_safe_margins(
        Sides(width / 2 - 150 - tl::SAFE_INSET, 0, width / 2 - 150 - tl::SAFE_INSET, 0));
    o.message();
    EXPECT_NEAR(o.overlay->box_rect().size.x, 300, 1.0f);
}

// A phone with a notch and a home bar (the platform's safe area): the box keeps inside the screen's
// safe margins wherever a large target sends it, though nobody handed the overlay any.
TEST(TutorialOverlay, TheBoxKeepsInsideTheScreensSafeArea) {
    setenv("DRAVIK_SAFE_AREA", "160,0,200,0", 1);
    OverlayRun o;
    unsetenv("DRAVIK_SAFE_AREA");
    const Sides margins = o.run.screen().safe_margins();
    ASSERT_GT(margins.top, 0);
    ASSERT_GT(margins.bottom, 0);
    const Rect2 view = o.overlay->global_rect();
    o.message();
    // Below the middle the box goes to the top of the room, above it to the bottom.
    const float h = view.size.y;
    for (const Rect2 &target : {Rect2(40, h * 0.25f, 640, h * 0.7f), Rect2(40, h * 0.05f, 640, h * 0.7f)}) {
        SCOPED_TRACE(target.top());
        o.overlay->set_target(target, true);
        o.run.frames(1);
        const Rect2 box = o.overlay->box_rect();
        EXPECT_GE(box.top(), view.top() + margins.top);
        EXPECT_LE(box.bottom(), view.bottom() - margins.bottom);
    }
}

TEST(TutorialOverlay, TapsOutsideTheBoxAreSwallowedForAWhile) {
    OverlayRun o;
    // A button of the screen under the overlay, clear of the box.
    auto *below = o.run.screen().make_child<Button>("BelowButton");
    below->set_position({10, 10});
    below->set_size({80, 80});
    below->set_z_index(TutorialOverlay::Z + 1);
    int presses = 0;
    below->pressed.connect([&presses] { ++presses; });
    o.message();
    o.overlay->swallow(300);
    EXPECT_TRUE(o.overlay->swallowing());
    o.tap_at(Vec2(50, 50));
    EXPECT_EQ(presses, 0) << "swallowed";
    // Inside the box the buttons still work.
    o.run.tap("TutorialNext");
    EXPECT_EQ(o.nexts, 1);
    o.clock.advance_ms(301);
    EXPECT_FALSE(o.overlay->swallowing());
    o.tap_at(Vec2(50, 50));
    EXPECT_EQ(presses, 1);
}

TEST(TutorialOverlay, APressOnTheNextButtonsPlaceJustAfterHidingStillCounts) {
    for (double after : {200.0, 500.0}) {
        SCOPED_TRACE(after);
        OverlayRun o;
        o.message();
        const Vec2 at = o.rect("TutorialNext").center();
        o.overlay->hide_all();
        o.run.frames(1);
        o.clock.advance_ms(after);
        o.tap_at(at);
        EXPECT_EQ(o.nexts, after < TutorialOverlay::LATE_TAP_MS ? 1 : 0);
    }
}

TEST(TutorialOverlay, HoldingNextWhileTheMessageChangesFiresItOnce) {
    OverlayRun o;
    o.message();
    const Vec2 at = o.rect("TutorialNext").center();
    o.run.input().pointer_down(at);
    o.run.frames(1);
    o.message("Got it");
    EXPECT_EQ(o.nexts, 1) << "for the old message";
    o.run.input().pointer_up(at);
    o.run.frames(1);
    EXPECT_EQ(o.nexts, 1) << "the release does not fire it again";
    o.run.tap("TutorialNext");
    EXPECT_EQ(o.nexts, 2);
}

TEST(TutorialOverlay, WithoutArtEffectsPlayNothingAndHideAllStopsEverything) {
    OverlayRun o;
    o.overlay->play_fx("complete", Vec2(100, 100), 96);
    EXPECT_FALSE(o.overlay->is_visible());
    o.message();
    o.overlay->set_target(Rect2(100, 900, 120, 50), true);
    o.overlay->hide_all();
    EXPECT_FALSE(o.overlay->is_visible());
    EXPECT_FALSE(o.overlay->is_blocking());
    EXPECT_FALSE(o.overlay->has_target());
    EXPECT_FALSE(o.run.visible("TutorialBox"));
    EXPECT_EQ(TutorialOverlay::strip(nullptr).first, 0);
}

TEST(TutorialOverlay, WithTheArtTheFrameIsItsPictureTheHandPointsAndTheRipplePlaysOut) {
    OverlayRun o(true);
    o.message();
    const Rect2 target(200, 700, 160, 60);
    o.overlay->set_target(target, true);
    o.run.frames(1);
    const Rect2 hole = target.grown(tl::PAD);
    EXPECT_EQ(o.rect("TutorialFrame"), hole.grown(tl::IMAGE_FRAME_OUT));
    ASSERT_TRUE(o.run.visible("TutorialHand"));
    EXPECT_LE(o.rect("TutorialHand").bottom(), hole.top() + 10.5f) << "over the target";
    o.overlay->play_fx("ripple", hole.center(), 96);
    EXPECT_TRUE(o.run.visible("TutorialFx"));
    o.overlay->hide_all();
    o.overlay->play_fx("ripple", hole.center(), 96);
    EXPECT_TRUE(o.overlay->is_visible()) << "an effect shows the layer";
    o.run.frames(30); // six frames at 14 a second
    EXPECT_FALSE(o.overlay->is_visible()) << "and hides it after its last frame";
    o.overlay->play_fx("complete", hole.center(), 96);
    EXPECT_FALSE(o.overlay->is_visible()) << "no complete strip ships";
}

} // namespace
