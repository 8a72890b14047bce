// The boot cover on a driven frame clock: the creep toward 0.6, the blend toward 0.97 while the
// warm-up reports, the run to 1.0 once released, the hand-off value cleared and the cover freed,
// and running on while the tree is paused.

#include "presentation/boot_cover.h"

#include "engine/tree.h"
#include "presentation/loading_band.h"
#include "screen_fixture.h"

#include <gtest/gtest.h>

namespace {

using presentation_test::LoadingScreen;

struct Cover {
    Cover() {
        s.screen.tree.shared<LoadingHandoff>().value = 0.3;
        cover = s.screen.root->make_child<BootCover>();
        ref = NodeRef(cover);
    }
    LoadingScreen s;
    BootCover *cover = nullptr;
    NodeRef ref;
};

TEST(BootCover, CarriesOnFromTheBootBarAndCreepsTowardSixTenths) {
    Cover c;
    EXPECT_EQ(c.cover->z_index(), BootCover::Z);
    EXPECT_EQ(c.cover->process_mode(), ProcessMode::Always);
    EXPECT_DOUBLE_EQ(c.cover->value(), 0.3);
    ASSERT_TRUE(c.cover->band()->with_text);
    c.s.run(10.0);
    EXPECT_NEAR(c.cover->value(), 0.5, 1e-6);
    EXPECT_EQ(c.cover->band()->status_label()->text(), "Preparing the world...");
    c.s.run(20.0);
    EXPECT_DOUBLE_EQ(c.cover->value(), 0.6);
    EXPECT_DOUBLE_EQ(LoadingBand::handoff(c.s.screen.tree), 0.6);
}

TEST(BootCover, WarmUpProgressBlendsTowardNinetySevenHundredthsAndNeverLowers) {
    Cover c;
    c.s.run(5.0); // crept to 0.4
    const double from = c.cover->value();
    EXPECT_NEAR(from, 0.4, 1e-6);
    c.cover->progress = 0.0;
    c.s.frames(1);
    EXPECT_NEAR(c.cover->value(), from, 1e-9); // no creep once the warm-up reports
    c.cover->progress = 0.5;
    c.s.frames(1);
    EXPECT_NEAR(c.cover->value(), from + (0.97 - from) * 0.5, 1e-9);
    c.cover->progress = 0.25; // a step back is not shown
    c.s.frames(1);
    EXPECT_NEAR(c.cover->value(), from + (0.97 - from) * 0.5, 1e-9);
    c.cover->progress = 1.0;
    c.cover->warm_text = "Warming the halls...";
    c.s.frames(1);
    EXPECT_NEAR(c.cover->value(), 0.97, 1e-9);
    EXPECT_EQ(c.cover->band()->status_label()->text(), "Warming the halls...");
}

TEST(BootCover, ConnectingSaysSo) {
    Cover c;
    c.cover->connecting = true;
    c.s.frames(1);
    EXPECT_EQ(c.cover->band()->status_label()->text(), "Connecting...");
}

TEST(BootCover, ReleasedItRunsToTheEndClearsTheHandOffAndFreesItself) {
    Cover c;
    c.s.frames(1);
    c.cover->release = true;
    int frames = 0;
    double last = c.cover->value();
    while (c.ref && frames < 60) {
        c.s.frames(1);
        ++frames;
        if (c.ref) {
            EXPECT_GE(c.cover->value(), last);
            last = c.cover->value();
        }
    }
    EXPECT_FALSE(c.ref.alive());
    EXPECT_EQ(frames, 17); // 0.7 at 2.5 a second: 0.28 s
    EXPECT_FALSE(c.s.screen.tree.shared<LoadingHandoff>().value);
}

TEST(BootCover, RunsWhileTheTreeIsPaused) {
    Cover c;
    c.s.screen.tree.set_paused(true);
    c.cover->release = true;
    c.s.run(1.0);
    EXPECT_FALSE(c.ref.alive());
}

} // namespace
