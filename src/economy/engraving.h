#pragma once
// Engraving: boards of engraved soul weapons paying Chaos Ash and hero bonuses.

#include "base/json.h"
#include "base/save_check.h"

#include <cstdint>
#include <string_view>

namespace engraving {
void apply(Dict &stats, const Dict &state);

inline constexpr std::string_view KEY = "engraving";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
} // namespace engraving
