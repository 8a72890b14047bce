#pragma once
// When a timer of the fight has run out. The fight takes its seconds off in steps whose sums are not
// exact (150 steps of a thirtieth taken off 5 s leave 7.8e-15): a timer that lands on a step must end
// on that step, not the next. Every cooldown, beat and pattern clock of the fight asks here.

namespace step_timers {

// A millionth of a second: far below any step, far above what the steps' rounding ever adds up to.
inline constexpr double SLACK = 1e-6;

// The timer has run out.
constexpr bool ran_out(double left) {
    return left <= SLACK;
}
// The timer still runs.
constexpr bool running(double left) {
    return left > SLACK;
}
// A clock counting up has reached `mark`.
constexpr bool reached(double elapsed, double mark) {
    return elapsed >= mark - SLACK;
}
// A timer clamped at zero after one step: what is left of it, exactly zero once it has run out.
constexpr double run_down(double left, double dt) {
    const double after = left - dt;
    return after <= SLACK ? 0.0 : after;
}

} // namespace step_timers
