#pragma once
// Engraving: boards of engraved soul weapons paying Chaos Ash and hero bonuses.

#include "base/json.h"

#include <cstdint>
#include <string_view>

namespace engraving {
void apply(Dict &stats, const Dict &state);
} // namespace engraving
