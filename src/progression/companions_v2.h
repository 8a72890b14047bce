#pragma once
// Companions: joined companions and their passives, paid with element stones and Hollow Jade. For now
// only its saved-state check; the feature's rules grow this module.

#include "base/json.h"
#include "save/save_reader.h"

#include <string_view>

namespace companions_v2 {

inline constexpr std::string_view KEY = "companions_v2";
// The wallet entries the companions spend; each is absent or a whole number of at least 0.
inline constexpr std::string_view WALLETS[] = {"cinderstone", "tidestone", "galestone", "barrowstone",
                                               "hollow_jade"};

// First, even without the sub-state, the wallet entries above; then true without the sub-state, and a
// present one must be a record.
bool valid(const Dict &state, SaveCheck &check);

} // namespace companions_v2
