#pragma once
// The share of pending offline earnings a claim pays: 65 % base, up to 130 % with the advert bonus.

#include "base/json.h"

namespace offline_reward {

// For each of "gold", "xp", "ash_iron", "cubes", "dice", "diamonds", "essence_pale" present in
// `pending`: floor(amount × 65 × (100 + bonus) / 10,000), bonus = max(0, bonus_percent). Gold stays a
// real; the others are whole, computed exactly and clamped to their saved bounds (xp to 1e15, the
// rest to the currency cap).
Dict amounts(const Dict &pending, int64_t bonus_percent);

} // namespace offline_reward
