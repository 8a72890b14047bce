#pragma once
// Server broadcasts: their reward buffs multiply kill and chest rewards for a while.

#include "base/clock.h"
#include "base/json.h"

namespace broadcasts {
// Ceiling of the event multiplier of kill and chest rewards.
inline constexpr double MULT_CAP = 4.0;
// Product of the multipliers of the broadcasts whose buff window holds now, at most 3.0.
double mult();
// The running broadcast buff with the highest multiplier, as the server sent it (`kind`, `mult`,
// `from`, `to`), or an empty record. Its numbers are the server's: range-check them before use.
Dict active_buff();
// The broadcasts' clock: server-corrected Unix seconds.
double now(const ServerClock &clock);
} // namespace broadcasts
