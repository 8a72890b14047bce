#pragma once
// Skill modifiers: socketed stones, refinement rows and the refinement grounds. For now its content
// document and its saved-state check; the skills subsystem grows this module.

#include "base/files.h"
#include "base/json.h"
#include "save/save_reader.h"

#include <string_view>

namespace skill_mods {

inline constexpr std::string_view KEY = "skill_mods";
inline constexpr std::string_view PATH = "data/progression/skill_mods_v1.json";

// The content document, read once per packaged root; empty when missing or unreadable.
const Dict &doc(FileSystem &files);
// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);

} // namespace skill_mods
