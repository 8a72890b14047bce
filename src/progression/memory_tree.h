#pragma once
// The memory tree: nodes bought with points from first clears, some counting only in dungeons.

#include "base/json.h"

#include <cstdint>
#include <string_view>

namespace memory_tree {
void apply_to_stats(Dict &stats, const Dict &state, bool dungeon);
} // namespace memory_tree
