#include "progression/memory_tree.h"

// No node is bought yet: the ember multiplier stays at 1.
void memory_tree::apply_to_stats(Dict &stats, const Dict & /*state*/, bool /*dungeon*/) {
    stats["memory_ember"] = 1.0;
    stats["memory_tree"] = Dict{};
}
