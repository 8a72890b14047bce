#pragma once
// The hero portrait draws the worn garb; the player's game sets the rank it draws at every
// recalculation and garb change.

#include "base/json.h"

#include <atomic>
#include <cstdint>
#include <string_view>

namespace hero_portrait {
extern std::atomic<int64_t> worn_garb;
} // namespace hero_portrait
