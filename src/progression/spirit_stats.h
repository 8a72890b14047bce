#pragma once
// Spirit stats: the totals of the bound lanterns' spirits.

#include "base/json.h"
#include "economy/hero_stat_record.h"

#include <cstdint>
#include <string_view>

class BoundLanterns;

namespace spirit_stats {
void apply(const BoundLanterns &lanterns, HeroStats &stats, const Dict &state);
} // namespace spirit_stats
