#pragma once
// Tweens: short scripted changes over time, bound to a node. A tween stops while its node cannot
// process (paused tree, switched-off branch) and dies with it. Steps run in sequence; a step added
// after `parallel()` (or all of them under `set_parallel(true)`) runs together with the one before.
// `Tree::create_tween(node)` makes one; the tree steps every live tween after the timers.

#include "base/signal.h"
#include "engine/geometry.h"
#include "engine/node.h"

#include <functional>
#include <memory>
#include <vector>

// Easing curves and their direction.
enum class Trans { Linear, Sine, Quad, Cubic, Back, Elastic };
enum class Ease { In, Out, InOut };

// The eased fraction for t in 0..1 (t is clamped). Back overshoots and elastic rings, so the result
// may leave 0..1 in between; it is exactly 0 at 0 and 1 at 1.
double ease(Trans trans, Ease ease, double t);

inline double mix(double a, double b, double t) {
    return a + (b - a) * t;
}
inline Vec2 mix(Vec2 a, Vec2 b, double t) {
    return {float(mix(a.x, b.x, t)), float(mix(a.y, b.y, t))};
}
inline Color mix(Color a, Color b, double t) {
    return {float(mix(a.r, b.r, t)), float(mix(a.g, b.g, t)), float(mix(a.b, b.b, t)),
            float(mix(a.a, b.a, t))};
}

class Tween {
public:
    explicit Tween(const Node *owner);
    Tween(const Tween &) = delete;
    Tween &operator=(const Tween &) = delete;

    // Curve and direction of the steps added after this call (linear, in-out by default).
    Tween &set_trans(Trans trans);
    Tween &set_ease(Ease ease);
    // Every following step runs together with the previous one.
    Tween &set_parallel(bool on = true);
    // Only the next step runs together with the previous one.
    Tween &parallel();
    // Whole passes over the steps; 0 repeats until killed.
    Tween &set_loops(int loops = 0);

    // Moves a value from what the getter reads when the step starts to `to`. The start is read once,
    // so later loops replay the same move.
    Tween &property(std::function<double()> get, std::function<void(double)> set, double to, double seconds);
    Tween &property(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, double seconds);
    Tween &property(std::function<Color()> get, std::function<void(Color)> set, Color to, double seconds);
    // Feeds the eased value from `from` to `to` to a function.
    Tween &method(std::function<void(double)> fn, double from, double to, double seconds);
    Tween &method(std::function<void(Vec2)> fn, Vec2 from, Vec2 to, double seconds);
    Tween &method(std::function<void(Color)> fn, Color from, Color to, double seconds);
    Tween &interval(double seconds);
    Tween &callback(std::function<void()> fn);

    // Advances by `dt` whatever the owner's state (fast-forward, tests). False once finished or killed.
    bool custom_step(double dt);
    void kill();
    void pause() { paused_ = true; }
    void play() { paused_ = false; }
    bool is_running() const { return !finished_ && !killed_ && !paused_; }
    bool is_valid() const { return !finished_ && !killed_ && owner_.alive(); }
    bool finished() const { return finished_; }
    int loops_done() const { return loops_done_; }
    // Seconds advanced since the tween started.
    double elapsed() const { return elapsed_; }

    Node *owner() const { return owner_.get(); }

    // After the last loop (not after a kill).
    Signal<> done;

    // One frame from the tree: nothing while the owner cannot process.
    void tree_step(double dt);

private:
    struct Step {
        double seconds = 0.0;
        Trans trans = Trans::Linear;
        Ease ease = Ease::InOut;
        std::function<void()> begin;       // reads start values, once
        std::function<void(double)> apply; // the eased fraction
        std::function<void()> call;        // a callback step
        bool begun = false;
        bool called = false;
    };

    Tween &add(Step step);
    template <class T>
    Tween &add_property(std::function<T()> get, std::function<void(T)> set, T to, double seconds);
    template <class T> Tween &add_method(std::function<void(T)> fn, T from, T to, double seconds);
    void finish();

    NodeRef owner_;
    std::vector<std::vector<Step>> groups_;
    Trans trans_ = Trans::Linear;
    Ease ease_ = Ease::InOut;
    bool all_parallel_ = false;
    bool next_parallel_ = false;
    int loops_ = 1;
    int loops_done_ = 0;
    size_t group_ = 0;
    double group_time_ = 0.0;
    double elapsed_ = 0.0;
    bool paused_ = false;
    bool finished_ = false;
    bool killed_ = false;
};
