#pragma once
// The Ash Hour: double battle gold and EXP over the last two days of every game week, while the
// server switches it on. The game's event multiplier, the buff tray and the reminder planner read it.
// Its switch belongs to one game state (the cloud node sets it from the server's "ash_hour" flag).

#include "base/runtime_slot.h"

#include <cstdint>

class GameState;
class ServerClock;

namespace ash_hour {

// What the boost multiplies by while it runs, and how long it runs before the weekly reset.
inline constexpr double MULT = 2.0;
inline constexpr int64_t SPAN_S = 172800;

// One game's switch, clock stand-in and one-second cache of the multiplier.
struct Switch {
    static constexpr RuntimeSlot RUNTIME_SLOT{14, "ash hour"};
    bool enabled = false;
    // Unix seconds standing in for the server clock when 0 or more (the tour and the tests); it also
    // turns the cache off.
    int64_t clock_override = -1;
    int64_t cached_second = INT64_MIN;
    double cached = 1.0;
};

// Whether the boost runs at Unix second `t`: the weekly reset is at most `SPAN_S` away.
bool active_at(int64_t t);
// Seconds until the boost ends while it runs at `t`, else until it begins.
int64_t seconds_to_change_at(int64_t t);

// The switch's clock: its override, else the server clock's whole seconds (0 without one).
int64_t now(const Switch &sw, const ServerClock *clock);
bool active(const Switch &sw, const ServerClock *clock);
// `MULT` while active, else 1.0; worked out again when the monotonic second `mono_s` moves or the
// clock is overridden.
double mult(Switch &sw, const ServerClock *clock, int64_t mono_s);

// The same for a game state, by its switch and its server clock.
bool active(const GameState &game);
int64_t seconds_to_change(const GameState &game);
double mult(const GameState &game);
// Every event window's multiplier together, stopped at the broadcasts' cap.
double event_mult(const GameState &game);

} // namespace ash_hour
