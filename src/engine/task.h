#pragma once
// Coroutines that wait whole frames or seconds, for scripted sequences (the screenshot tour, warm-ups)
// that read better top to bottom than as a chain of callbacks. A task is bound to an owner node:
// once the owner is freed the task's frame is destroyed at the end of that frame and never resumed.
//
//     Task run(Tree& tree) { co_await wait_frames(3); ...; co_await other_task(); }
//     tree.start_task(owner, run(tree));
//
// A task awaited by another runs under the same owner. Tasks never throw: an escaping exception
// ends the program.

#include "engine/node.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

class Tree;

class Task {
public:
    struct promise_type {
        Tree *tree = nullptr;
        NodeRef owner;
        bool bound = false;
        // Resumed when this task finishes (a task awaiting it).
        std::coroutine_handle<> continuation;
        // Scheduled resumptions hold it weakly: a destroyed frame is never resumed.
        std::shared_ptr<int> alive = std::make_shared<int>(0);

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            struct Resume {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                    auto next = h.promise().continuation;
                    return next ? next : std::noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            return Resume{};
        }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : h_(h) {}
    Task(Task &&o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task &operator=(Task &&o) noexcept {
        if (this != &o) {
            if (h_)
                h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Task(const Task &) = delete;
    Task &operator=(const Task &) = delete;
    ~Task() {
        if (h_)
            h_.destroy();
    }

    bool done() const { return !h_ || h_.done(); }
    Handle release() { return std::exchange(h_, {}); }

    // Awaiting a task runs it to its end under the awaiting task's tree and owner.
    bool await_ready() const noexcept { return done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept {
        promise_type &p = h_.promise();
        p.tree = parent.promise().tree;
        p.owner = parent.promise().owner;
        p.bound = parent.promise().bound;
        p.continuation = parent;
        return h_;
    }
    void await_resume() const noexcept {}

private:
    Handle h_;
};

// Resumes at the start of the `frames`-th frame from now (at least one).
struct WaitFrames {
    int frames = 1;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h);
    void await_resume() const noexcept {}
};

// Resumes after `seconds` of frame time in which the owner can process.
struct WaitSeconds {
    double seconds = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h);
    void await_resume() const noexcept {}
};

inline WaitFrames wait_frames(int frames = 1) {
    return WaitFrames{frames < 1 ? 1 : frames};
}
inline WaitSeconds wait_seconds(double seconds) {
    return WaitSeconds{seconds};
}
