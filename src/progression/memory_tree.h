#pragma once
// Memory tree: nodes bought with points earned by first clears.
// For now only its saved-state check; the feature's rules grow this module.

#include "base/json.h"
#include "save/save_reader.h"

#include <string_view>

namespace memory_tree {

inline constexpr std::string_view KEY = "memory_tree";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);

} // namespace memory_tree
