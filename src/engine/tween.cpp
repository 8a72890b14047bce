/*
 * Plays scripted value changes over time. The builder methods append steps to an ordered list of
 * groups, and `custom_step` spends each slice of time on the current group, then carries what is
 * left into the following ones. Steps in one group share a clock, and the next group waits for the
 * longest of them. The tree enters through `tree_step`, which adds the pause and owner checks.
 * Finishing or killing clears the groups, which releases what the steps captured.
 */
#include "engine/tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double TWEEN_PI = std::numbers::pi;
// How far back overshoots (about 10% past the end).
constexpr double BACK = 1.70158;
// A step may wrap an endless tween this often; a very long manual step stops there.
constexpr int MAX_LOOP_WRAPS = 10000;

// The curves in their `In` form, from which `ease` derives the other directions. Back dips below
// zero before it rises: at t = 0.5 it gives about 2.70158 * 0.125 - 1.70158 * 0.25 = -0.088.
double ease_in(Trans trans, double t) {
    switch (trans) {
    case Trans::Linear:
        return t;
    case Trans::Sine:
        return 1.0 - std::cos(t * TWEEN_PI / 2.0);
    case Trans::Quad:
        return t * t;
    case Trans::Cubic:
        return t * t * t;
    case Trans::Back:
        return (BACK + 1.0) * t * t * t - BACK * t * t;
    case Trans::Elastic:
        // The formula would leave about -0.0005 at t = 0, so both ends are returned as they are.
        if (t <= 0.0 || t >= 1.0)
            return t;
        return -std::pow(2.0, 10.0 * t - 10.0) * std::sin((10.0 * t - 10.75) * (2.0 * TWEEN_PI / 3.0));
    }
    return t;
}

} // namespace

// `Out` is the `In` curve turned around both axes; `InOut` joins two half-size copies at t = 0.5.
// With Quad at t = 0.25, `In` gives 0.0625, `Out` 1 - 0.75 * 0.75 = 0.4375 and `InOut` 0.25 / 2 =
// 0.125.
double ease(Trans trans, Ease ease, double t) {
    // Written as a negation so that NaN gives 0 too.
    if (!(t > 0.0))
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    switch (ease) {
    case Ease::In:
        return ease_in(trans, t);
    case Ease::Out:
        return 1.0 - ease_in(trans, 1.0 - t);
    case Ease::InOut:
        return t < 0.5 ? ease_in(trans, 2.0 * t) / 2.0 : 1.0 - ease_in(trans, 2.0 - 2.0 * t) / 2.0;
    }
    return t;
}

Tween::Tween(const Node *owner) : owner_(owner) {}

Tween &Tween::set_trans(Trans trans) {
    trans_ = trans;
    return *this;
}

Tween &Tween::set_ease(Ease e) {
    ease_ = e;
    return *this;
}

Tween &Tween::set_parallel(bool on) {
    all_parallel_ = on;
    return *this;
}

Tween &Tween::parallel() {
    next_parallel_ = true;
    return *this;
}

Tween &Tween::set_loops(int loops) {
    // A negative count becomes 0, which repeats without end.
    loops_ = std::max(loops, 0);
    return *this;
}

// The step copies the curve and direction set at this moment, so later `set_trans` calls do not
// touch it. Adding A, then `parallel()` and B, then C gives the groups {A, B} and {C}. A first
// step has no group to join and opens its own, but still uses up `parallel()`.
Tween &Tween::add(Step step) {
    if (!std::isfinite(step.seconds) || step.seconds < 0.0)
        step.seconds = 0.0;
    step.trans = trans_;
    step.ease = ease_;
    bool together = (all_parallel_ || next_parallel_) && !groups_.empty();
    next_parallel_ = false;
    if (together)
        groups_.back().push_back(std::move(step));
    else
        groups_.push_back({std::move(step)});
    return *this;
}

template <class T>
Tween &Tween::add_property(std::function<T()> get, std::function<void(T)> set, T to, double seconds) {
    // Without both functions the step still takes its time, so the steps after it keep their
    // schedule.
    if (!get || !set)
        return interval(seconds);
    // `begin` and `apply` are separate closures, so the start value that one writes and the other
    // reads lives in shared storage.
    auto from = std::make_shared<T>();
    Step s;
    s.seconds = seconds;
    s.begin = [get = std::move(get), from] { *from = get(); };
    s.apply = [set = std::move(set), from, to](double e) { set(mix(*from, to, e)); };
    return add(std::move(s));
}

template <class T> Tween &Tween::add_method(std::function<void(T)> fn, T from, T to, double seconds) {
    if (!fn)
        return interval(seconds);
    Step s;
    s.seconds = seconds;
    s.apply = [fn = std::move(fn), from, to](double e) { fn(mix(from, to, e)); };
    return add(std::move(s));
}

Tween &Tween::property(std::function<double()> get, std::function<void(double)> set, double to,
                       double seconds) {
    return add_property<double>(std::move(get), std::move(set), to, seconds);
}
Tween &Tween::property(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, double seconds) {
    return add_property<Vec2>(std::move(get), std::move(set), to, seconds);
}
Tween &Tween::property(std::function<Color()> get, std::function<void(Color)> set, Color to, double seconds) {
    return add_property<Color>(std::move(get), std::move(set), to, seconds);
}
Tween &Tween::method(std::function<void(double)> fn, double from, double to, double seconds) {
    return add_method<double>(std::move(fn), from, to, seconds);
}
Tween &Tween::method(std::function<void(Vec2)> fn, Vec2 from, Vec2 to, double seconds) {
    return add_method<Vec2>(std::move(fn), from, to, seconds);
}
Tween &Tween::method(std::function<void(Color)> fn, Color from, Color to, double seconds) {
    return add_method<Color>(std::move(fn), from, to, seconds);
}

Tween &Tween::interval(double seconds) {
    Step s;
    s.seconds = seconds;
    return add(std::move(s));
}

Tween &Tween::callback(std::function<void()> fn) {
    // `seconds` stays 0, so the call is due as soon as its group starts, even beside longer steps.
    Step s;
    s.call = std::move(fn);
    return add(std::move(s));
}

void Tween::kill() {
    if (killed_)
        return;
    killed_ = true;
    // Drop what the steps captured now rather than when the last holder lets go.
    groups_.clear();
}

void Tween::finish() {
    // Set before the signal, so a handler that steps this tween again gets false instead of
    // finishing it twice.
    finished_ = true;
    done.emit();
    groups_.clear();
}

void Tween::tree_step(double dt) {
    // A freed owner must be ruled out before `can_process` is asked through the reference.
    if (!owner_.alive())
        return kill();
    if (paused_ || !owner_->can_process())
        return;
    custom_step(dt);
}

bool Tween::custom_step(double dt) {
    if (finished_ || killed_)
        return false;
    if (!owner_.alive()) {
        kill();
        return false;
    }
    if (!std::isfinite(dt) || dt < 0.0)
        dt = 0.0;
    if (groups_.empty()) {
        finish();
        return false;
    }
    elapsed_ += dt;
    double left = dt;
    int wraps = 0;
    double loop_start_left = left;
    bool loop_used_time = group_ > 0 || group_time_ > 0.0;
    // One step may cross several groups. With groups of 0.3 s and 0.5 s and dt = 0.4, the first
    // ends at its full value and the second gets the remaining 0.1 s, a fraction of 0.2.
    for (;;) {
        if (group_ >= groups_.size()) {
            ++loops_done_;
            if (loops_ != 0 && loops_done_ >= loops_) {
                finish();
                return false;
            }
            // An endless tween that takes no time would spin here forever: one pass per step.
            bool spent = loop_used_time || left < loop_start_left;
            group_ = 0;
            group_time_ = 0.0;
            // Only `called` is reset, so callbacks fire again in the next loop; `begun` stays set
            // and `begin` does not run again.
            for (auto &g : groups_)
                for (Step &s : g)
                    s.called = false;
            // A pass that used no time ends the step here, for counted loops too: three loops of
            // callbacks alone take three steps.
            if (!spent || ++wraps > MAX_LOOP_WRAPS)
                return true;
            loop_start_left = left;
            loop_used_time = false;
        }
        std::vector<Step> &g = groups_[group_];
        double span = 0.0;
        // Every `begin` in the group runs before the first `apply`, so parallel steps read their
        // start values before any of them writes.
        for (Step &s : g) {
            span = std::max(span, s.seconds);
            if (!s.begun && s.begin)
                s.begin();
            s.begun = true;
        }
        double used = std::min(span - group_time_, left);
        group_time_ += used;
        left -= used;
        // Handlers may kill the tween; re-check after each call.
        for (size_t i = 0; i < groups_[group_].size(); ++i) {
            Step &s = groups_[group_][i];
            if (s.apply) {
                // A step shorter than its group holds at 1 until the group ends, and a zero-length
                // one goes straight to 1 without dividing by zero.
                double t = s.seconds > 0.0 ? std::min(group_time_ / s.seconds, 1.0) : 1.0;
                s.apply(::ease(s.trans, s.ease, t));
            }
            if (s.call && !s.called && group_time_ >= s.seconds) {
                s.called = true;
                // The handler may kill the tween, which destroys the stored function; the copy
                // keeps it alive while it runs. `called` is set first because `s` may be gone
                // afterwards.
                std::function<void()> fn = s.call;
                fn();
            }
            if (killed_ || finished_)
                return false;
        }
        if (group_time_ < span)
            return true; // out of time inside this group
        ++group_;
        group_time_ = 0.0;
    }
}
