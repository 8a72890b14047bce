/*
 * Decides from the time left to the weekly reset whether the boost runs, and feeds its multiplier
 * into the game's event multiplier. The calls taking a `GameState` pass its switch and clocks to
 * the plain versions above them.
 */
#include "rewards/ash_hour.h"

#include "base/clock.h"
#include "cloud/broadcasts.h"
#include "cloud/reset_clock.h"
#include "game/game_state.h"

#include <cmath>

namespace ash_hour {

bool active_at(int64_t t) {
    return reset_clock::seconds_to_weekly(t) <= SPAN_S;
}

int64_t seconds_to_change_at(int64_t t) {
    // With 200000 seconds to the reset the boost starts in 27200; with 100000 left it is running
    // and ends in 100000.
    const int64_t w = reset_clock::seconds_to_weekly(t);
    return w <= SPAN_S ? w : w - SPAN_S;
}

int64_t now(const Switch &sw, const ServerClock *clock) {
    if (sw.clock_override >= 0)
        return sw.clock_override;
    return clock ? json::saturate_int64(std::floor(clock->unix())) : 0;
}

bool active(const Switch &sw, const ServerClock *clock) {
    return sw.enabled && active_at(now(sw, clock));
}

double mult(Switch &sw, const ServerClock *clock, int64_t mono_s) {
    // A change of `enabled` can therefore take until the next monotonic second to show, unless the
    // clock is overridden.
    if (mono_s != sw.cached_second || sw.clock_override >= 0) {
        sw.cached = active(sw, clock) ? MULT : 1.0;
        sw.cached_second = mono_s;
    }
    return sw.cached;
}

bool active(const GameState &game) {
    return active(game.part<ash_hour::Switch>(), game.services().server_clock);
}

int64_t seconds_to_change(const GameState &game) {
    return seconds_to_change_at(now(game.part<ash_hour::Switch>(), game.services().server_clock));
}

double mult(const GameState &game) {
    const ServerClock *clock = game.services().server_clock;
    // Prefers the clock behind the server clock and falls back to the game's own.
    const Clock *mono = clock ? &clock->clock() : game.services().clock;
    const int64_t mono_s = mono ? json::saturate_int64(std::floor(mono->monotonic_ms() / 1000.0)) : 0;
    return mult(game.part<ash_hour::Switch>(), clock, mono_s);
}

} // namespace ash_hour

// Every event window multiplies the field's rewards; together they stop at the broadcasts' cap.
double GameState::_event_mult() const {
    return broadcasts::combined(ash_hour::mult(*this),
                                broadcasts::mult(&broadcasts(), services().server_clock));
}
