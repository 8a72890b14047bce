#pragma once
// Witness support: trained tracks of the support companions.

#include "base/json.h"

#include <cstdint>
#include <string_view>

namespace witness_support {
// Trained ranks of each joined support companion; empty when none.
Dict fingerprint(const Dict &state);
} // namespace witness_support
