#pragma once
// Skill mastery: pages of awakenings per element and the mastery tree.

#include "base/json.h"

#include <cstdint>
#include <string_view>

namespace skill_mastery {
void apply_stats(Dict &stats, const Dict &state);
} // namespace skill_mastery
