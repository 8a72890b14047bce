#pragma once
// The ash hour: a weekly window in which kill and chest rewards are doubled.

#include <cstdint>

namespace ash_hour {
// What the window multiplies by while it runs.
inline constexpr double MULT = 2.0;
// Whether the window runs now.
bool active();
// Whole seconds until the window next opens or closes; 0 while no schedule is known.
int64_t seconds_to_change();
// 2.0 while the ash hour runs, else 1.0.
double mult();
} // namespace ash_hour
