#pragma once
// The vigil font: rows levelled with oil, multiplying attack and health.

#include "base/json.h"

#include <cstdint>
#include <string_view>

namespace vigil_font {
void apply(const Dict &state, Dict &stats);
} // namespace vigil_font
