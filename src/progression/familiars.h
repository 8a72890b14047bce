#pragma once
// Familiars: owned and equipped familiars, their strikes and their stat extras.

#include "base/json.h"

#include <cstdint>
#include <string_view>

namespace familiars {
void apply_to_stats(Dict &stats, const Dict &state);
} // namespace familiars
