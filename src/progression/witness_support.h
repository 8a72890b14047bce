#pragma once
// Witness support: trained tracks of the support companions.

#include "base/json.h"
#include "save/save_reader.h"

#include <cstdint>
#include <string_view>

namespace witness_support {
// Trained ranks of each joined support companion; empty when none.
Dict fingerprint(const Dict &state);

inline constexpr std::string_view KEY = "witness_support_v1";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
} // namespace witness_support
