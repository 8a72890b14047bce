/*
 * Runs coroutine tasks on a Tree and checks when they resume and when their frames are destroyed.
 * start_task runs a task up to its first wait, and each tree.step may then resume it. A task ends
 * by finishing, by its owner being freed or by the tree going away, and a Guard inside the frame
 * reports each of these.
 */
#include "engine/task.h"
#include "engine/tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr double DT = 1.0 / 60.0;

// Notes when the coroutine frame holding it is destroyed.
struct Guard {
    // Written from the destructor, so the flag must outlive the coroutine.
    bool *destroyed;
    ~Guard() { *destroyed = true; }
};

Task child(Tree &tree, std::vector<std::string> &log) {
    log.push_back("child start " + std::to_string(tree.frame()));
    co_await wait_frames(2);
    log.push_back("child end " + std::to_string(tree.frame()));
}

Task parent(Tree &tree, std::vector<std::string> &log) {
    log.push_back("start " + std::to_string(tree.frame()));
    co_await wait_frames(1);
    log.push_back("after 1 " + std::to_string(tree.frame()));
    co_await child(tree, log);
    log.push_back("after child " + std::to_string(tree.frame()));
}

TEST(Tasks, WaitWholeFramesAndAwaitEachOther) {
    std::vector<std::string> log;
    Tree tree;
    Node *owner = tree.root().make_child<Node>("Owner");
    tree.start_task(owner, parent(tree, log));
    EXPECT_EQ(log, std::vector<std::string>{"start 0"}); // ran to its first wait
    for (int i = 0; i < 5; ++i)
        tree.step(DT);
    // The first step still counts as frame 0 when it resumes the parent, and the child starts
    // within it. Two more steps end the child in frame 2, and the parent goes on in that same
    // step.
    const std::vector<std::string> expected = {"start 0", "after 1 0", "child start 0", "child end 2",
                                               "after child 2"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(tree.task_count(), 0);
}

// The guard reports the end of the frame however it comes; the counter moves only if the wait runs
// out.
Task guarded(bool *destroyed, int *resumed) {
    Guard g{destroyed};
    co_await wait_frames(3);
    ++*resumed;
}

// Destroying this outer task must also destroy the inner one it awaits.
Task waits_on_guarded(bool *destroyed, int *resumed) {
    co_await guarded(destroyed, resumed);
    ++*resumed;
}

TEST(Tasks, AFreedOwnerDestroysTheTaskWithoutResumingIt) {
    Tree tree;
    Node *owner = tree.root().make_child<Node>("Owner");
    bool destroyed = false, nested_destroyed = false;
    int resumed = 0;
    tree.start_task(owner, guarded(&destroyed, &resumed));
    tree.start_task(owner, waits_on_guarded(&nested_destroyed, &resumed));
    tree.step(DT);
    // The free is queued, so both tasks live until the next step.
    owner->queue_free();
    EXPECT_FALSE(destroyed);
    tree.step(DT);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(nested_destroyed);
    EXPECT_EQ(tree.task_count(), 0);
    for (int i = 0; i < 10; ++i)
        tree.step(DT);
    EXPECT_EQ(resumed, 0);
}

Task timed(Tree &tree, double *at) {
    co_await wait_seconds(0.5);
    *at = double(tree.frame());
}

TEST(Tasks, SecondsCountOnlyWhileTheOwnerCanProcess) {
    Tree tree;
    Node *owner = tree.root().make_child<Node>("Owner");
    double at = -1;
    tree.start_task(owner, timed(tree, &at));
    // Frames still count during the pause but the wait does not: 60 paused steps and 30 running
    // ones (0.5 s) end near frame 90.
    tree.set_paused(true);
    for (int i = 0; i < 60; ++i)
        tree.step(DT);
    EXPECT_EQ(at, -1);
    tree.set_paused(false);
    for (int i = 0; i < 32; ++i)
        tree.step(DT);
    EXPECT_GE(at, 89);
    EXPECT_LE(at, 91);
}

TEST(Tasks, WithoutOwnerRunToTheEndAndTreeTeardownDestroysWaitingOnes) {
    // Declared before the tree, whose teardown writes through these pointers.
    bool destroyed = false;
    int resumed = 0;
    {
        Tree tree;
        tree.start_task(nullptr, guarded(&destroyed, &resumed));
        tree.step(DT);
        EXPECT_EQ(tree.task_count(), 1);
    }
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(resumed, 0);

    destroyed = false;
    Tree tree;
    tree.start_task(nullptr, guarded(&destroyed, &resumed));
    // The third step ends the wait; the fourth is spare.
    for (int i = 0; i < 4; ++i)
        tree.step(DT);
    EXPECT_EQ(resumed, 1);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(tree.task_count(), 0);
}

} // namespace
