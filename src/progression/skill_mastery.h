#pragma once
// Skill mastery: element pages and the mastery tree.
// For now only its saved-state check; the feature's rules grow this module.

#include "base/json.h"
#include "save/save_reader.h"

#include <string_view>

namespace skill_mastery {

inline constexpr std::string_view KEY = "skill_mastery";

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);

} // namespace skill_mastery
