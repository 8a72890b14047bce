#pragma once
// Boss knockback: the boss's push that takes the hero off its feet.

#include "base/json.h"

#include <cstdint>
#include <string_view>

namespace boss_knockback {
// What the battle view draws of a running knockback; empty when none runs.
Dict view_state(const Dict &combat);
} // namespace boss_knockback
