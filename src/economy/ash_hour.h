#pragma once
// The ash hour: a weekly window in which kill and chest rewards are doubled.

namespace ash_hour {
// 2.0 while the ash hour runs, else 1.0.
double mult();
} // namespace ash_hour
