#pragma once
// Server broadcasts: their reward buffs multiply kill and chest rewards for a while.

namespace broadcasts {
// Ceiling of the event multiplier of kill and chest rewards.
inline constexpr double MULT_CAP = 4.0;
// Product of the multipliers of the broadcasts whose buff window holds now, at most 3.0.
double mult();
} // namespace broadcasts
