#include "engine/task.h"

#include "engine/tree.h"

namespace {

// Where a waiting task is scheduled from: none when it was never started by a tree or its owner
// is gone (the tree destroys such a task at the end of the frame).
bool can_schedule(const Task::promise_type &p) {
    return p.tree && (!p.bound || p.owner.alive());
}

} // namespace

void WaitFrames::await_suspend(Task::Handle h) {
    Task::promise_type &p = h.promise();
    if (!can_schedule(p))
        return;
    std::weak_ptr<int> alive = p.alive;
    p.tree->after_frames(p.bound ? p.owner.get() : nullptr, frames, [h, alive] {
        if (alive.lock())
            h.resume();
    });
}

void WaitSeconds::await_suspend(Task::Handle h) {
    Task::promise_type &p = h.promise();
    if (!can_schedule(p))
        return;
    std::weak_ptr<int> alive = p.alive;
    p.tree->after_seconds(p.bound ? p.owner.get() : nullptr, seconds, [h, alive] {
        if (alive.lock())
            h.resume();
    });
}
