/*
 * Checks the easing curves against a table of values, then runs tweens that a tree makes for one
 * of its nodes. Time reaches a tween in two ways: custom_step hands it a chosen span directly,
 * while tree.step moves it by one frame and also applies pause, process mode and the node's
 * lifetime. Getters, setters and callbacks capture the test's locals by reference, so those locals
 * are both what is animated and what is checked, and they must be alive whenever the tween is
 * stepped.
 */
#include "engine/tree.h"
#include "engine/tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr double DT = 1.0 / 60.0;

TEST(Easing, CurveValuesAtQuarterPoints) {
    struct Case {
        Trans trans;
        Ease ease;
        double at[4]; // t = 0, 0.25, 0.5, 1
    };
    // In-out is the in curve on each half, mirrored for the second.
    const Case cases[] = {
        {Trans::Linear, Ease::In, {0, 0.25, 0.5, 1}},
        {Trans::Linear, Ease::Out, {0, 0.25, 0.5, 1}},
        {Trans::Linear, Ease::InOut, {0, 0.25, 0.5, 1}},
        {Trans::Sine, Ease::In, {0, 0.076120, 0.292893, 1}},
        {Trans::Sine, Ease::Out, {0, 0.382683, 0.707107, 1}},
        {Trans::Sine, Ease::InOut, {0, 0.146447, 0.5, 1}},
        {Trans::Quad, Ease::In, {0, 0.0625, 0.25, 1}},
        {Trans::Quad, Ease::Out, {0, 0.4375, 0.75, 1}},
        {Trans::Quad, Ease::InOut, {0, 0.125, 0.5, 1}},
        {Trans::Cubic, Ease::In, {0, 0.015625, 0.125, 1}},
        {Trans::Cubic, Ease::Out, {0, 0.578125, 0.875, 1}},
        {Trans::Cubic, Ease::InOut, {0, 0.0625, 0.5, 1}},
        {Trans::Back, Ease::In, {0, -0.064137, -0.087698, 1}},
        {Trans::Back, Ease::Out, {0, 0.817410, 1.087698, 1}},
        {Trans::Back, Ease::InOut, {0, -0.043849, 0.5, 1}},
        {Trans::Elastic, Ease::In, {0, -0.005524, -0.015625, 1}},
        {Trans::Elastic, Ease::Out, {0, 0.911612, 1.015625, 1}},
        {Trans::Elastic, Ease::InOut, {0, -0.0078125, 0.5, 1}},
    };
    // Has to keep the column order of Case::at, since one index reads both.
    const double ts[4] = {0, 0.25, 0.5, 1};
    for (const Case &c : cases)
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(ease(c.trans, c.ease, ts[i]), c.at[i], 1e-6)
                << "trans " << int(c.trans) << " ease " << int(c.ease) << " t " << ts[i];
    // Outside 0..1 the ends hold.
    EXPECT_EQ(ease(Trans::Back, Ease::Out, -3.0), 0.0);
    EXPECT_EQ(ease(Trans::Elastic, Ease::In, 7.0), 1.0);
    // NaN compares false with everything, so a clamp made of comparisons alone could let it
    // through; it has to count as the start of the curve.
    EXPECT_EQ(ease(Trans::Quad, Ease::In, std::nan("")), 0.0);
}

TEST(Tweens, StepsRunInSequenceAndTogether) {
    Tree tree;
    Node *n = tree.root().make_child<Node>("N");
    double a = 0.0, b = 100.0;
    Vec2 v{0, 0};
    auto t = tree.create_tween(*n);
    t->property([&] { return a; }, [&](double x) { a = x; }, 10.0, 1.0)
        .property([&] { return b; }, [&](double x) { b = x; }, 200.0, 1.0)
        .parallel()
        .method([&](Vec2 p) { v = p; }, Vec2{0, 0}, Vec2{4, 8}, 0.5);
    t->custom_step(0.5);
    EXPECT_DOUBLE_EQ(a, 5.0);
    EXPECT_DOUBLE_EQ(b, 100.0); // waits for the first step
    // The first step needs only 0.5 of this second. The other 0.5 carries over into the next step,
    // so b gets half way from 100 to 200.
    t->custom_step(1.0);
    EXPECT_DOUBLE_EQ(a, 10.0);
    EXPECT_DOUBLE_EQ(b, 150.0);
    EXPECT_EQ(v, (Vec2{4, 8})); // ran with the second and finished first
    EXPECT_TRUE(t->custom_step(0.25));
    // The total is now 2.0, the end of the last step, and false reports that nothing is left to
    // run.
    EXPECT_FALSE(t->custom_step(0.25));
    EXPECT_DOUBLE_EQ(b, 200.0);
    EXPECT_TRUE(t->finished());
}

TEST(Tweens, PropertyStartIsReadWhenTheStepStarts) {
    Tree tree;
    Node *n = tree.root().make_child<Node>("N");
    double x = 0.0;
    auto t = tree.create_tween(*n);
    t->interval(1.0).property([&] { return x; }, [&](double v) { x = v; }, 10.0, 1.0);
    x = 6.0; // changed before the step begins
    // The interval uses 1.0 and leaves 0.5 for the property, which goes half way from 6 to 10. A
    // start read when the tween was built would give 5.
    t->custom_step(1.5);
    EXPECT_DOUBLE_EQ(x, 8.0);
}

TEST(Tweens, FastForwardLandsEndValuesAndRunsEachCallbackOnce) {
    Tree tree;
    Node *n = tree.root().make_child<Node>("N");
    double x = 0.0;
    Color c{0, 0, 0, 1};
    std::vector<std::string> calls;
    int done = 0;
    auto t = tree.create_tween(*n);
    // This curve overshoots its target on the way, so x ends at exactly 10 only if the end value
    // itself is written.
    t->set_trans(Trans::Back).set_ease(Ease::Out);
    t->property([&] { return x; }, [&](double v) { x = v; }, 10.0, 0.4)
        .callback([&] { calls.push_back("a"); })
        .interval(2.0)
        .property([&] { return c; }, [&](Color v) { c = v; }, Color{1, 0.5f, 0.25f, 1}, 0.3)
        .parallel()
        .callback([&] { calls.push_back("b"); })
        .callback([&] { calls.push_back("c"); });
    t->done.connect([&] { ++done; });
    // The steps take 0.4 + 2.0 + 0.3 seconds, so this one call has to pass through all of them in
    // order.
    EXPECT_FALSE(t->custom_step(1000.0));
    EXPECT_DOUBLE_EQ(x, 10.0);
    EXPECT_EQ(c, (Color{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(done, 1);
    // Stepping a finished tween is allowed: it returns false and does not emit done again.
    EXPECT_FALSE(t->custom_step(1.0));
    EXPECT_EQ(done, 1);
}

TEST(Tweens, EndlessLoopRepeatsUntilKilled) {
    Tree tree;
    Node *n = tree.root().make_child<Node>("N");
    int beats = 0;
    double pulse = 0.0;
    auto t = tree.create_tween(*n);
    t->set_loops(0).method([&](double v) { pulse = v; }, 0.0, 1.0, 0.5).interval(0.5).callback([&] {
        ++beats;
    });
    // One loop lasts 0.5 + 0.5 seconds. The frame beyond five seconds keeps rounding in the summed
    // DT from losing the fifth beat, and leaves pulse only about 0.03 into the next loop.
    for (int i = 0; i < 5 * 60 + 1; ++i)
        tree.step(DT);
    EXPECT_EQ(beats, 5);
    EXPECT_GE(t->loops_done(), 5);
    EXPECT_TRUE(t->is_valid());
    // Each loop replays the same move from its start.
    EXPECT_LT(pulse, 0.1);
    t->kill();
    // The count is checked after a step because the tree drops a killed tween while stepping.
    tree.step(DT);
    EXPECT_EQ(tree.tween_count(), 0);
    for (int i = 0; i < 120; ++i)
        tree.step(DT);
    EXPECT_EQ(beats, 5);
}

TEST(Tweens, ALoopThatTakesNoTimeRunsOncePerFrame) {
    Tree tree;
    Node *n = tree.root().make_child<Node>("N");
    int calls = 0;
    // No pointer is kept here, so the tree has to own the tween. Without the limit of one loop per
    // frame, an endless loop of zero length would never return from tree.step.
    tree.create_tween(*n)->set_loops(0).callback([&] { ++calls; });
    for (int i = 0; i < 3; ++i)
        tree.step(DT);
    EXPECT_EQ(calls, 3);
}

TEST(Tweens, FiniteLoopsEndWithDone) {
    Tree tree;
    Node *n = tree.root().make_child<Node>("N");
    int beats = 0, done = 0;
    auto t = tree.create_tween(*n);
    t->set_loops(3).interval(0.1).callback([&] { ++beats; });
    t->done.connect([&] { ++done; });
    // Three loops need 0.3 seconds and this runs for a full one, so a fourth beat or a second done
    // would show up.
    for (int i = 0; i < 60; ++i)
        tree.step(DT);
    EXPECT_EQ(beats, 3);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(tree.tween_count(), 0);
}

TEST(Tweens, DieWithTheirNodeAndStandStillWhileItCannotProcess) {
    Tree tree;
    Node *n = tree.root().make_child<Node>("N");
    double x = 0.0;
    int done = 0;
    auto t = tree.create_tween(*n);
    t->method([&](double v) { x = v; }, 0.0, 1.0, 1.0);
    t->done.connect([&] { ++done; });
    for (int i = 0; i < 30; ++i)
        tree.step(DT);
    EXPECT_NEAR(x, 0.5, 1e-9);

    // The node still has its default process mode, so pausing the tree holds its tween too.
    tree.set_paused(true);
    for (int i = 0; i < 30; ++i)
        tree.step(DT);
    EXPECT_NEAR(x, 0.5, 1e-9);
    tree.set_paused(false);
    n->set_process_mode(ProcessMode::Disabled);
    tree.step(DT);
    EXPECT_NEAR(x, 0.5, 1e-9);
    n->set_process_mode(ProcessMode::Inherit);

    n->queue_free();
    tree.step(DT); // moves once more, then the node goes at the end of the frame
    double last = x;
    tree.step(DT);
    EXPECT_EQ(x, last);
    EXPECT_FALSE(t->is_valid());
    EXPECT_EQ(tree.tween_count(), 0);
    // With the node gone, even a direct step must not call the setter, and done stays silent
    // because the tween never reached its end.
    EXPECT_FALSE(t->custom_step(1.0));
    EXPECT_EQ(x, last);
    EXPECT_EQ(done, 0);
}

TEST(Tweens, KeepRunningNodeTweensUnderPause) {
    Tree tree;
    Node *n = tree.root().make_child<Node>("N");
    n->set_process_mode(ProcessMode::Always);
    double x = 0.0;
    tree.create_tween(*n)->method([&](double v) { x = v; }, 0.0, 1.0, 0.5);
    tree.set_paused(true);
    for (int i = 0; i < 30; ++i)
        tree.step(DT);
    EXPECT_DOUBLE_EQ(x, 1.0);
}

TEST(Tweens, ACallbackMayKillItsOwnTween) {
    Tree tree;
    Node *n = tree.root().make_child<Node>("N");
    int after = 0;
    // The callback captures this pointer by reference. A copy stored inside the tween would make
    // the tween own itself.
    std::shared_ptr<Tween> t = tree.create_tween(*n);
    t->callback([&] { t->kill(); }).callback([&] { ++after; });
    // The kill has to take effect within the running step: there is plenty of time left for the
    // second callback, yet it must not run.
    EXPECT_FALSE(t->custom_step(1.0));
    EXPECT_EQ(after, 0);
    t.reset();
    tree.step(DT);
    EXPECT_EQ(tree.tween_count(), 0);
}

} // namespace
