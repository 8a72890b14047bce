// The boot cover on a driven frame clock: the creep toward 0.6, the blend toward 0.97 while the
// warm-up reports, the run to 1.0 once released, the hand-off value cleared and the cover freed,
// running on while the tree is paused, the wait of at most 8 s for a cloud check still running, and
// what its status line says under each mode of the online gate.

#include "presentation/boot_cover.h"

#include "engine/tree.h"
#include "presentation/loading_band.h"
#include "screen_fixture.h"

#include <gtest/gtest.h>

namespace {

using presentation_test::LoadingScreen;

struct Cover {
    // The hand-off value is written before the cover is made, since the cover takes its starting
    // point from it.
    Cover() {
        s.screen.tree.shared<LoadingHandoff>().value = 0.3;
        cover = s.screen.root->make_child<BootCover>();
        ref = NodeRef(cover);
    }
    LoadingScreen s;
    BootCover *cover = nullptr;
    // The cover frees itself when it is done, after which the raw pointer dangles. `ref` notices
    // that, so tests that release the cover ask it before touching `cover`.
    NodeRef ref;
};

TEST(BootCover, CarriesOnFromTheBootBarAndCreepsTowardSixTenths) {
    Cover c;
    EXPECT_EQ(c.cover->z_index(), BootCover::Z);
    EXPECT_EQ(c.cover->process_mode(), ProcessMode::Always);
    EXPECT_DOUBLE_EQ(c.cover->value(), 0.3);
    ASSERT_TRUE(c.cover->band()->with_text);
    c.s.run(10.0);
    // The creep is 0.02 a second: 0.3 + 10 * 0.02 = 0.5. Another 20 s would reach 0.9, so the 0.6
    // below is the ceiling at work.
    EXPECT_NEAR(c.cover->value(), 0.5, 1e-6);
    EXPECT_EQ(c.cover->band()->status_label()->text(), "Preparing the world...");
    c.s.run(20.0);
    EXPECT_DOUBLE_EQ(c.cover->value(), 0.6);
    // The cover keeps the hand-off value up to date as it goes, so a band made next can carry on
    // from there.
    EXPECT_DOUBLE_EQ(LoadingBand::handoff(c.s.screen.tree), 0.6);
}

TEST(BootCover, WarmUpProgressBlendsTowardNinetySevenHundredthsAndNeverLowers) {
    Cover c;
    c.s.run(5.0); // crept to 0.4
    const double from = c.cover->value();
    EXPECT_NEAR(from, 0.4, 1e-6);
    // Zero already counts as a report and stops the creep. A negative value, as in the gate test
    // below, means that nothing has been reported yet.
    c.cover->progress = 0.0;
    c.s.frames(1);
    EXPECT_NEAR(c.cover->value(), from, 1e-9); // no creep once the warm-up reports
    c.cover->progress = 0.5;
    c.s.frames(1);
    // 0.4 + 0.57 * 0.5 = 0.685. The later step back to 0.25 would give 0.5425, so the bar has to
    // hold the higher value.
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
    // The cover may be freed during any frame, so the reference is asked before each use of the
    // pointer. The limit of 60 keeps a cover that never leaves from hanging the test.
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

TEST(BootCover, AWarmUpStartingAboveTheStartRunsFromWhereTheBandStandsToNinetySevenHundredths) {
    LoadingScreen s;
    s.screen.tree.shared<LoadingHandoff>().value = 0.55;
    auto *cover = s.screen.root->make_child<BootCover>();
    s.frames(1);
    // Read after a frame, so it includes whatever the bar crept in the meantime. The blend has to
    // start from here and not from 0.55.
    const double from = cover->value();
    EXPECT_GE(from, 0.55) << "the band never starts below what the last one showed";
    double last = from;
    for (double p : {0.0, 0.1, 0.4, 0.7, 1.0}) {
        cover->progress = p;
        s.frames(1);
        EXPECT_GE(cover->value(), last) << p;
        // Every step is measured from the same `from`, not from the step before. At 0.4 that gives
        // 0.55 + 0.42 * 0.4 = 0.718, leaving out the creep of the first frame.
        EXPECT_NEAR(cover->value(), from + (0.97 - from) * p, 1e-9) << p;
        last = cover->value();
    }
}

TEST(BootCover, ReleasedWhileTheCloudCheckRunsItWaitsAtMostEightSecondsThenFades) {
    struct Case {
        const char *name;
        double check_ends; // seconds after release the status leaves "checking"; < 0: never
        double leaves_after;
    } cases[] = {
        {"no check running", 0.0, 0.3},
        {"the check answers after 3 s", 3.0, 3.3},
        {"the check never answers", -1.0, BootCover::CHECK_WAIT + 0.3},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Cover c;
        double clock = 0.0;
        // Reads the clock by reference, so the answer changes as the loop below moves time on.
        // With check_ends at 0 it says "ready" from the first call.
        c.cover->cloud_status = [&] {
            return k.check_ends < 0 || clock < k.check_ends ? "checking" : "ready";
        };
        c.s.frames(1);
        const double before = c.cover->value();
        c.cover->release = true;
        const double dt = 0.05;
        double gone_at = -1.0;
        // Twenty seconds is well beyond the longest expected wait of 8.3 s. If the cover never
        // goes, gone_at stays at -1 and the last check fails.
        while (clock < 20.0) {
            c.s.frames(1, dt);
            clock += dt;
            if (!c.ref.alive()) {
                gone_at = clock;
                break;
            }
            // Until the check answers or the wait runs out, the bar may not move at all, not even
            // by the creep. The 1e-9 absorbs the error of adding up 0.05 many times.
            if (clock < std::max(0.0, k.check_ends < 0 ? BootCover::CHECK_WAIT : k.check_ends) - 1e-9)
                EXPECT_NEAR(c.cover->value(), before, 1e-9) << "holds at " << clock;
        }
        // 0.7 of the bar at 2.5 a second is 0.28 s: gone within the frame after.
        EXPECT_NEAR(gone_at, k.leaves_after, dt + 1e-6);
    }
}

TEST(BootCover, TheStatusLineAndTipsFollowTheOnlineGate) {
    struct Case {
        const char *mode;
        bool connecting, released;
        double progress;
        const char *status;
        bool tips;
    } cases[] = {
        {"", true, false, -1.0, "Connecting...", true},
        {"connecting", true, false, -1.0, "Connecting...", true},
        {"offline", true, false, -1.0, "", false},
        {"signin", true, false, -1.0, "", false},
        {"update_required", true, false, -1.0, "", false},
        {"connecting", true, true, -1.0, "", true},
        {"", false, false, 0.2, "Preparing the world...", true},
        {"offline", false, false, 0.2, "Preparing the world...", true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.mode) + (k.released ? " released" : "") +
                     (k.progress >= 0 ? " warm" : ""));
        Cover c;
        const std::string mode = k.mode;
        c.cover->gate_mode = [mode] { return mode; };
        c.cover->connecting = k.connecting;
        c.cover->progress = k.progress;
        c.cover->release = k.released;
        c.s.frames(1);
        // One frame after the release the bar is still on its way, so the labels can be read.
        ASSERT_TRUE(c.ref.alive());
        EXPECT_EQ(c.cover->band()->status_label()->text(), k.status);
        EXPECT_EQ(c.cover->band()->tip_label()->is_visible(), k.tips);
    }
}

} // namespace
