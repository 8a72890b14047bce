/*
 * Runs a tree frame by frame with chosen time steps and checks what happens when. A step runs
 * posted calls, input, frame waits, node processing, timers and timed waits, then deferred calls
 * and layout in rounds; frees and a scene change come before rendering. Many tests append words to
 * a log from callbacks and compare it with the expected order. Calls may be bound to an owner node
 * and are dropped once it is gone.
 */
#include "engine/timer.h"
#include "engine/tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double DT = 1.0 / 60.0;

// Writes a line per callback into a log shared with the test. The log is borrowed, so it has to
// outlive the last callback; the tests declare it ahead of the tree.
class Logger : public Node {
public:
    Logger(std::string name, std::vector<std::string> *log) : Node(std::move(name)), log_(log) {}
    std::function<void()> on_process;

protected:
    void process(double) override {
        log_->push_back("process " + name());
        if (on_process)
            on_process();
    }
    void notification(Notice n) override {
        if (n == Notice::BackRequest)
            log_->push_back("back " + name());
        if (n == Notice::CloseRequest)
            log_->push_back("close " + name());
    }

private:
    std::vector<std::string> *log_;
};

TEST(Frame, RunsItsPhasesInOrder) {
    std::vector<std::string> log;
    Tree tree;
    auto *a = tree.root().make_child<Logger>("A", &log);
    auto *b = a->make_child<Logger>("B", &log);
    auto *c = tree.root().make_child<Logger>("C", &log);
    for (Logger *n : {a, b, c})
        n->set_process(true);
    auto *timer = tree.root().make_child<Timer>("T", DT / 2);
    timer->timeout.connect([&] { log.push_back("timer"); });
    timer->start();

    tree.set_input_pass([&] { log.push_back("input"); });
    int layouts = 0;
    tree.set_layout_pass([&] {
        log.push_back("layout");
        return ++layouts == 1; // the first layout changes something, so a second round runs
    });
    tree.set_render_pass([&] { log.push_back("render"); });
    tree.frame_drawn.connect([&] { log.push_back("drawn " + std::to_string(tree.frame())); });

    tree.post([&] { log.push_back("posted"); });
    tree.after_frames(c, 1, [&] { log.push_back("after 1 frame"); });
    tree.after_seconds(c, DT / 2, [&] { log.push_back("after seconds"); });
    // C asks to be freed while it still has deferred calls. Both run, even the one queued from
    // inside the flush, since frees wait until layout has settled; rendering comes after C is
    // gone.
    c->on_process = [&] {
        tree.defer(c, [&] {
            log.push_back("deferred");
            tree.defer(c, [&] { log.push_back("deferred from deferred"); });
        });
        c->queue_free();
    };
    NodeRef c_ref(c);
    tree.node_removed.connect([&](Node *n) { log.push_back("free " + n->name()); });

    tree.step(DT);
    const std::vector<std::string> expected = {
        "posted",    "input",  "after 1 frame", "process A", "process B",
        "process C", "timer",  "after seconds", "deferred",  "deferred from deferred",
        "layout",    "layout", "free C",        "render",    "drawn 0",
    };
    EXPECT_EQ(log, expected);
    // The counter still reads 0 while frame_drawn is emitted and goes up afterwards.
    EXPECT_EQ(tree.frame(), 1);
    EXPECT_FALSE(c_ref.alive());
}

TEST(Frame, AfterTwoFramesRunsOnTheSecondFrame) {
    Tree tree;
    Node *owner = tree.root().make_child<Node>("Owner");
    int ran_on = -1;
    tree.after_frames(owner, 2, [&] { ran_on = int(tree.frame()); });
    tree.step(DT);
    EXPECT_EQ(ran_on, -1);
    tree.step(DT);
    EXPECT_EQ(ran_on, 1); // during the second frame, before its counter goes up
    // Queued during a frame: counted from the next one.
    int inner = -1;
    // This runs in frame 2, so the two frames counted are 3 and 4.
    tree.defer(owner, [&] { tree.after_frames(owner, 2, [&] { inner = int(tree.frame()); }); });
    tree.step(DT);
    tree.step(DT);
    EXPECT_EQ(inner, -1);
    tree.step(DT);
    EXPECT_EQ(inner, 4);
}

TEST(Frame, NothingBoundToAFreedOwnerRuns) {
    Tree tree;
    Node *owner = tree.root().make_child<Node>("Owner");
    int ran = 0;
    tree.defer(owner, [&] { ++ran; });
    tree.after_frames(owner, 2, [&] { ++ran; });
    tree.after_seconds(owner, 0.05, [&] { ++ran; });
    // Freed this frame: the deferred call still runs (the owner is alive until the frees).
    owner->queue_free();
    // The free comes at the end of this step; both waits need at least one more step and are
    // dropped.
    tree.step(DT);
    EXPECT_EQ(ran, 1);
    for (int i = 0; i < 10; ++i)
        tree.step(DT);
    EXPECT_EQ(ran, 1);

    // An owner freed by a deferred call earlier in the same flush silences the later ones.
    Node *other = tree.root().make_child<Node>("Other");
    tree.defer(nullptr, [&] { other->detach(); }); // dropped: destroyed at once
    // The owner is still alive when this is queued; whether it lives is looked at again when the
    // call is due.
    tree.defer(other, [&] { ++ran; });
    tree.step(DT);
    EXPECT_EQ(ran, 1);
}

TEST(Frame, DeferredCallsWithoutOwnerAlwaysRun) {
    Tree tree;
    int ran = 0;
    tree.defer(nullptr, [&] { ++ran; });
    tree.after_seconds(nullptr, 0.09, [&] { ++ran; });
    // Flushing by hand runs the deferred call alone. The timed wait needs steps: five add up to
    // 0.083 s, and the sixth passes 0.09.
    tree.flush_deferred();
    EXPECT_EQ(ran, 1);
    for (int i = 0; i < 5; ++i)
        tree.step(DT);
    EXPECT_EQ(ran, 1);
    tree.step(DT);
    EXPECT_EQ(ran, 2);
}

TEST(Frame, AfterSecondsCountsOnlyTimeTheOwnerCanProcess) {
    Tree tree;
    Node *owner = tree.root().make_child<Node>("Owner");
    bool ran = false;
    tree.after_seconds(owner, 0.5, [&] { ran = true; });
    tree.set_paused(true);
    for (int i = 0; i < 60; ++i)
        tree.step(DT);
    EXPECT_FALSE(ran);
    tree.set_paused(false);
    // The paused second counted for nothing: 29 steps make 0.483 s. Two more are taken below,
    // because thirty rounded sixtieths may fall just short of 0.5.
    for (int i = 0; i < 29; ++i)
        tree.step(DT);
    EXPECT_FALSE(ran);
    tree.step(DT);
    tree.step(DT);
    EXPECT_TRUE(ran);
}

TEST(Frame, WaitingCallsRunInTheOrderTheyWereQueued) {
    Tree tree;
    Node *owner = tree.root().make_child<Node>("Owner");
    Node *gone = tree.root().make_child<Node>("Gone");
    std::vector<std::string> log;
    auto note = [&](std::string what) { return [&log, what] { log.push_back(what); }; };
    tree.after_frames(owner, 2, note("frames a"));
    tree.after_frames(owner, 1, note("frames b"));
    tree.after_frames(owner, 2, note("frames c"));
    tree.after_seconds(owner, 0.04, note("seconds a"));
    tree.after_seconds(gone, 0.02, note("seconds of the freed owner"));
    tree.after_seconds(owner, 0.02, note("seconds b"));
    tree.after_seconds(nullptr, 0.04, note("seconds c"));
    tree.after_seconds(owner, 0.5, note("seconds d"));
    gone->queue_free();
    // At 1/60 s a step, 0.02 is reached in step 2 and 0.04 in step 3. Step 1 gives frames b; step
    // 2 gives frames a and c, then seconds b; step 3 gives seconds a and c in queued order. The
    // freed owner is gone at the end of step 1, before its wait ends.
    for (int i = 0; i < 4; ++i)
        tree.step(DT);
    EXPECT_EQ(log, (std::vector<std::string>{"frames b", "frames a", "frames c", "seconds b", "seconds a",
                                             "seconds c"}));
    for (int i = 0; i < 30; ++i)
        tree.step(DT);
    EXPECT_EQ(log.back(), "seconds d");
    EXPECT_EQ(log.size(), 7u);
}

TEST(Frame, ARunawayDeferredChainIsCappedAndResumesNextFrame) {
    Tree tree;
    int64_t ran = 0;
    // Each run queues exactly one more, so the queue does not empty and the cap alone ends the
    // flush. The call left over is kept for the next frame, hence twice the cap after two steps.
    std::function<void()> again = [&] {
        ++ran;
        tree.defer(nullptr, again);
    };
    tree.defer(nullptr, again);
    tree.step(DT);
    EXPECT_EQ(ran, Tree::MAX_DEFERRED_PER_FRAME);
    tree.step(DT);
    EXPECT_EQ(ran, 2 * Tree::MAX_DEFERRED_PER_FRAME);
}

// Nodes made and freed many times between two frames: their calls never run, are swept while they
// pile up and do not take the per-frame cap from the calls that do run.
TEST(Frame, CallsOfFreedOwnersAreSweptAndLeaveTheCapToLiveOnes) {
    Tree tree;
    int live_runs = 0;
    // Each node dies at the end of its round and leaves three dead calls, 60,000 in total. The
    // bound on pending calls shows that they are removed during queueing, as no step has run yet.
    for (int i = 0; i < 20000; ++i) {
        auto node = std::make_unique<Node>("Gone");
        tree.defer(node.get(), [] { ADD_FAILURE() << "a freed owner's deferred call ran"; });
        tree.after_frames(node.get(), 2, [] { ADD_FAILURE() << "a freed owner's frame call ran"; });
        tree.after_seconds(node.get(), 0.0, [] { ADD_FAILURE() << "a freed owner's timed call ran"; });
    }
    EXPECT_LT(tree.pending_calls(), 4096u);
    // These owners stay alive while their calls are queued, so nothing can be swept early. They
    // die together just before the step, which puts a full cap of dead calls ahead of the live
    // one.
    std::vector<std::unique_ptr<Node>> doomed;
    for (int i = 0; i < Tree::MAX_DEFERRED_PER_FRAME; ++i) {
        doomed.push_back(std::make_unique<Node>("Doomed"));
        tree.defer(doomed.back().get(), [] {});
    }
    tree.defer(nullptr, [&] { ++live_runs; });
    doomed.clear();
    tree.step(DT);
    EXPECT_EQ(live_runs, 1) << "dead calls used up the frame's cap";
    tree.step(DT);
    tree.step(DT);
    EXPECT_EQ(tree.pending_calls(), 0u);
}

TEST(Frame, LayoutAndDeferredAlternateAtMostFourRounds) {
    Tree tree;
    int layouts = 0;
    // A true result asks for another round, so a layout that keeps changing must be stopped by the
    // limit to let the frame finish.
    tree.set_layout_pass([&] {
        ++layouts;
        return true; // never settles
    });
    tree.step(DT);
    EXPECT_EQ(layouts, Tree::MAX_SETTLE_ROUNDS);
}

TEST(Frame, ProcessCanBeSwitchedOffAndStopsUnderPause) {
    std::vector<std::string> log;
    Tree tree;
    auto *a = tree.root().make_child<Logger>("A", &log);
    auto *keeps = tree.root().make_child<Logger>("K", &log);
    // Always lets a node process during a pause, but does not switch processing on: K stays silent
    // until set_process.
    keeps->set_process_mode(ProcessMode::Always);
    tree.step(DT);
    EXPECT_TRUE(log.empty()); // off until switched on
    a->set_process(true);
    keeps->set_process(true);
    tree.step(DT);
    EXPECT_EQ(log, (std::vector<std::string>{"process A", "process K"}));
    log.clear();
    tree.set_paused(true);
    tree.step(DT);
    EXPECT_EQ(log, (std::vector<std::string>{"process K"}));
    log.clear();
    tree.set_paused(false);
    a->set_process(false);
    tree.step(DT);
    EXPECT_EQ(log, (std::vector<std::string>{"process K"}));
}

TEST(Frame, NodesAddedDuringProcessStartNextFrame) {
    std::vector<std::string> log;
    Tree tree;
    auto *a = tree.root().make_child<Logger>("A", &log);
    a->set_process(true);
    a->on_process = [&] {
        if (tree.root().find_child("New"))
            return;
        // Switched on at once, yet its first call comes in the next step. The name check above
        // keeps later frames from adding a second node.
        tree.root().make_child<Logger>("New", &log)->set_process(true);
    };
    tree.step(DT);
    EXPECT_EQ(log, (std::vector<std::string>{"process A"}));
    tree.step(DT);
    EXPECT_EQ(log, (std::vector<std::string>{"process A", "process A", "process New"}));
}

TEST(Frame, ProcessFollowsTreeOrderThroughMovesAndReattaching) {
    std::vector<std::string> log;
    Tree tree;
    auto *a = tree.root().make_child<Logger>("A", &log);
    Node *plain = tree.root().make_child<Node>("Plain");
    auto *b = plain->make_child<Logger>("B", &log);
    auto *c = tree.root().make_child<Logger>("C", &log);
    for (Logger *n : {a, b, c})
        n->set_process(true);
    auto frame = [&] {
        log.clear();
        tree.step(DT);
        return log;
    };
    using Log = std::vector<std::string>;
    EXPECT_EQ(frame(), (Log{"process A", "process B", "process C"}));
    // Plain nodes coming and going leave the order as it is.
    tree.root().insert_child(0, std::make_unique<Node>("Front"));
    plain->make_child<Node>("Leaf");
    EXPECT_EQ(frame(), (Log{"process A", "process B", "process C"}));
    tree.root().move_child(c, 0);
    EXPECT_EQ(frame(), (Log{"process C", "process A", "process B"}));
    // The plain branch moves its processing child with it.
    tree.root().move_child(plain, 0);
    EXPECT_EQ(frame(), (Log{"process B", "process C", "process A"}));
    // The detached node keeps its processing flag. Put back as the first child of Plain, it runs
    // before B without being switched on again.
    std::unique_ptr<Node> away = a->detach();
    EXPECT_EQ(frame(), (Log{"process B", "process C"}));
    plain->insert_child(0, std::move(away));
    EXPECT_EQ(frame(), (Log{"process A", "process B", "process C"}));
}

TEST(Frame, TimeStepIsSanitised) {
    Tree tree;
    Node *owner = tree.root().make_child<Node>("O");
    bool ran = false;
    tree.after_seconds(owner, 1.5, [&] { ran = true; });
    // A negative step must not lengthen the wait, and a NaN added to the time would make later
    // comparisons fail. With both ignored, the total is 1.0 + 0.5 = 1.5, which is exact in binary,
    // so just reaching the limit is enough.
    tree.step(-1.0);
    tree.step(std::nan(""));
    tree.step(100.0); // capped at one second
    EXPECT_FALSE(ran);
    tree.step(0.5);
    EXPECT_TRUE(ran);
}

TEST(Frame, PostIsSafeFromOtherThreads) {
    Tree tree;
    // A plain int is enough: the posted calls run inside step on this thread, after the workers
    // have been joined.
    int total = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 100; ++i)
                tree.post([&] { ++total; });
        });
    for (auto &w : workers)
        w.join();
    tree.step(DT);
    EXPECT_EQ(total, 400);
}

TEST(Notices, CloseRequestQuitsUnlessANodeHoldsIt) {
    std::vector<std::string> log;
    Tree tree;
    tree.root().make_child<Logger>("A", &log);
    tree.request_close();
    EXPECT_EQ(log, (std::vector<std::string>{"close A"}));
    EXPECT_TRUE(tree.quit_requested());
    EXPECT_EQ(tree.exit_code(), 0);

    Tree held;
    auto *saver = held.root().make_child<Logger>("Saver", &log);
    // The hold is placed while the notice is being sent, so the decision to quit must come after
    // it. Quitting later, here from a deferred call, is then up to the program, which may choose
    // its own exit code.
    held.notified.connect([&](Notice n) {
        if (n == Notice::CloseRequest)
            held.hold_quit();
    });
    held.request_close();
    EXPECT_FALSE(held.quit_requested());
    held.defer(saver, [&] { held.quit(3); });
    held.step(DT);
    EXPECT_TRUE(held.quit_requested());
    EXPECT_EQ(held.exit_code(), 3);
}

TEST(Notices, ReachEveryNodeInTreeOrder) {
    std::vector<std::string> log;
    Tree tree;
    auto *a = tree.root().make_child<Logger>("A", &log);
    a->make_child<Logger>("A1", &log);
    tree.root().make_child<Logger>("B", &log);
    auto loose = std::make_unique<Logger>("Loose", &log);
    tree.notify(Notice::BackRequest);
    EXPECT_EQ(log, (std::vector<std::string>{"back A", "back A1", "back B"}));
}

TEST(Scenes, ChangeAtTheEndOfTheFrameAndSharedValuesOutliveThem) {
    std::vector<std::string> log;
    Tree tree;
    tree.register_scene("boot", [&] { return std::make_unique<Logger>("Boot", &log); });
    tree.register_scene("main", [&] { return std::make_unique<Logger>("Main", &log); });
    EXPECT_TRUE(tree.start_scene("boot"));
    NodeRef boot(tree.current_scene());
    struct Handoff {
        double value = 0.0;
    };
    // The value belongs to the tree and is found by its type, so it survives the scene that was
    // current when it was written.
    tree.shared<Handoff>().value = 0.3;
    EXPECT_FALSE(tree.change_scene("missing"));
    // The change is scheduled here and a true result means the name is registered. The swap
    // happens within the next step before rendering, so the render pass already sees Main.
    EXPECT_TRUE(tree.change_scene("main"));
    EXPECT_EQ(tree.current_scene()->name(), "Boot"); // not yet
    std::string seen_in_render;
    tree.set_render_pass([&] { seen_in_render = tree.current_scene()->name(); });
    tree.step(DT);
    EXPECT_EQ(seen_in_render, "Main");
    EXPECT_FALSE(boot.alive());
    EXPECT_EQ(tree.root().child_count(), 1);
    EXPECT_DOUBLE_EQ(tree.shared<Handoff>().value, 0.3);
    {
        // Another tree in the same process keeps its own.
        Tree other;
        EXPECT_DOUBLE_EQ(other.shared<Handoff>().value, 0.0);
        EXPECT_NE(&other.shared<Handoff>(), &tree.shared<Handoff>());
    }
    EXPECT_EQ(tree.scene_names(), (std::vector<std::string>{"boot", "main"}));
}

TEST(Stats, CountFramesNodesAndObjects) {
    Tree tree;
    for (int i = 0; i < 10; ++i)
        tree.root().make_child<Node>("N");
    // Outside the tree, so it counts as an object but not as a node. The nodes are ten children
    // and the root, 11; with this one there are at least 12 objects.
    auto loose = std::make_unique<Node>();
    for (int i = 0; i < 61; ++i)
        tree.step(DT);
    EXPECT_NEAR(tree.stats().fps, 60.0, 0.01);
    EXPECT_EQ(tree.stats().nodes, 11);
    EXPECT_GE(tree.stats().objects, 12);
    EXPECT_GE(tree.stats().frame_ms, tree.stats().process_ms);
}

TEST(Timers, PausableStopsAndKeepRunningFiresUnderPause) {
    Tree tree;
    auto *pausable = tree.root().make_child<Timer>("Pausable", 0.5, false);
    auto *watchdog = tree.root().make_child<Timer>("WorldWatchdog", 2.0, false);
    watchdog->set_process_mode(ProcessMode::Always);
    int p = 0, w = 0;
    pausable->timeout.connect([&] { ++p; });
    watchdog->timeout.connect([&] { ++w; });
    pausable->start();
    watchdog->start();
    tree.set_paused(true);
    // Five seconds pass under pause: the 2 s timer fires at 2 and 4, while the pausable one keeps
    // its full 0.5 s. The 31 steps afterwards make 0.517 s, enough for one firing.
    for (int i = 0; i < 5 * 60; ++i)
        tree.step(DT);
    EXPECT_EQ(p, 0);
    EXPECT_NEAR(pausable->time_left(), 0.5, 1e-9);
    EXPECT_EQ(w, 2);
    tree.set_paused(false);
    for (int i = 0; i < 31; ++i)
        tree.step(DT);
    EXPECT_EQ(p, 1);
}

TEST(Timers, OneShotRepeatingStopAndRestart) {
    Tree tree;
    auto *once = tree.root().make_child<Timer>("Once", 0.1, true);
    auto *rep = tree.root().make_child<Timer>("Rep", 0.1, false);
    int o = 0, r = 0;
    once->timeout.connect([&] { ++o; });
    rep->timeout.connect([&] { ++r; });
    EXPECT_FALSE(once->running());
    tree.step(0.5);
    EXPECT_EQ(o + r, 0); // not started
    once->start();
    rep->start();
    // Ten steps of 0.05 s make 0.5 s: five intervals of 0.1 for the repeating timer, one for the
    // one-shot, which then stops itself.
    for (int i = 0; i < 10; ++i)
        tree.step(0.05);
    EXPECT_EQ(o, 1);
    EXPECT_FALSE(once->running());
    EXPECT_EQ(once->time_left(), 0.0);
    EXPECT_EQ(r, 5);
    // A long frame fires once, not in a burst.
    tree.step(1.0);
    EXPECT_EQ(r, 6);
    rep->stop();
    tree.step(1.0);
    EXPECT_EQ(r, 6);
    rep->start(0.25);
    EXPECT_DOUBLE_EQ(rep->wait_time(), 0.25);
    EXPECT_DOUBLE_EQ(rep->time_left(), 0.25);
    // Freed with its parent: nothing more fires.
    once->start();
    once->queue_free();
    // This step is shorter than the 0.1 s wait, so the node is freed before it could fire; the
    // long step after it finds no timer.
    tree.step(DT);
    tree.step(1.0);
    EXPECT_EQ(o, 1);
}

TEST(Timers, AutostartBeginsOnEnteringTheTree) {
    Tree tree;
    auto t = std::make_unique<Timer>("Auto", 0.1, true);
    t->set_autostart(true);
    EXPECT_FALSE(t->running());
    Timer *raw = static_cast<Timer *>(tree.root().add_child(std::move(t)));
    EXPECT_TRUE(raw->running());
}

} // namespace
