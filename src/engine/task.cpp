#include "engine/task.h"

#include "engine/tree.h"

namespace {

// Where a waiting task is scheduled from: none when it was never started by a tree or its owner
// is gone (the tree destroys such a task at the end of the frame).
bool can_schedule(const Task::promise_type &p) {
    return p.tree && (!p.bound || p.owner.alive());
}

const Node *owner_of(const Task::promise_type &p) {
    return p.bound ? p.owner.get() : nullptr;
}

// The tree holds the resumption weakly: a destroyed frame is never resumed.
std::function<void()> resumer(Task::Handle h) {
    std::weak_ptr<int> alive = h.promise().alive;
    return [h, alive] {
        if (alive.lock())
            h.resume();
    };
}

} // namespace

void WaitFrames::await_suspend(Task::Handle h) {
    Task::promise_type &p = h.promise();
    if (can_schedule(p))
        p.tree->after_frames(owner_of(p), frames, resumer(h));
}

void WaitSeconds::await_suspend(Task::Handle h) {
    Task::promise_type &p = h.promise();
    if (can_schedule(p))
        p.tree->after_seconds(owner_of(p), seconds, resumer(h));
}
