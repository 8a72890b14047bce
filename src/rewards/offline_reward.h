#pragma once
// The share of pending offline earnings a claim pays: 65 % base, up to 130 % with the advert bonus,
// and the caption of the offline window's bonus button.

#include "base/json.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace offline_reward {

inline constexpr int64_t BASE_PERCENT = 65;
inline constexpr int64_t AD_BONUS_PERCENT = 100;
inline constexpr std::array<std::string_view, 7> KEYS{"gold", "xp",       "ash_iron",    "cubes",
                                                      "dice", "diamonds", "essence_pale"};

// floor(value × 65 × (100 + bonus) / 10,000), bonus = max(0, bonus_percent); 0 for a value that is
// not a finite positive number.
double boosted(double value, int64_t bonus_percent);

// For each of `KEYS` present in `pending`: its amount through `boosted`. Gold stays a real; the others
// are whole, computed exactly and clamped to their saved bounds (xp to 1e15, the rest to the currency
// cap). Keys the pending record lacks stay absent: the claim pays only what accrued.
Dict amounts(const Dict &pending, int64_t bonus_percent);

// The bonus button: "Claim x2" (ad-free) or "Watch x2" for a doubling bonus, else "Claim +%d%%" or
// "Watch  +%d%%" filled with the bonus.
std::string bonus_caption(bool ad_free, int64_t bonus_percent = AD_BONUS_PERCENT);

} // namespace offline_reward
