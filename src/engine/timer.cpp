#include "engine/timer.h"

#include <cmath>

namespace {
// A zero wait would fire every frame forever without time passing; keep a floor.
constexpr double MIN_WAIT = 0.001;
} // namespace

Timer::Timer(std::string name, double wait_time, bool one_shot) : Node(std::move(name)), one_shot_(one_shot) {
    kind_flags_ |= KIND_TIMER;
    set_wait_time(wait_time);
}

void Timer::set_wait_time(double seconds) {
    wait_time_ = std::isfinite(seconds) ? std::max(seconds, MIN_WAIT) : MIN_WAIT;
}

void Timer::start(double seconds) {
    if (seconds > 0.0)
        set_wait_time(seconds);
    left_ = wait_time_;
    running_ = true;
}

void Timer::stop() {
    running_ = false;
    left_ = 0.0;
}

void Timer::advance(double dt) {
    if (!running_ || !(dt > 0.0))
        return;
    left_ -= dt;
    if (left_ > 0.0)
        return;
    if (one_shot_) {
        running_ = false;
        left_ = 0.0;
    } else {
        // Fire once per frame at most; an overdue remainder carries into the next period but never
        // piles up into a burst of firings.
        left_ = std::max(left_ + wait_time_, 0.0);
        if (left_ <= 0.0)
            left_ = wait_time_;
    }
    timeout.emit();
}

void Timer::notification(Notice notice) {
    if (notice == Notice::Enter && autostart_ && !running_)
        start();
}
