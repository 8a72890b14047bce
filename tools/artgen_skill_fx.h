#pragma once
// The placeholder art of the catalogue skill effects and the contact sheets: every element impact
// and aura, every per-skill sheet and buff aura the effects file names (each in the layout the file
// gives it), the two steel hit sheets with their frame lists, and the three contact sheets. Drawn for
// the tests (`frame_tabs`), every cell carries frame tabs along its bottom edge, one tab per frame
// index plus one, so a picture tells which frame was drawn; the game's art has none. artgen calls
// `run`; tests call `write` on a scratch root.

#include "base/json.h"

#include <string>

namespace artgen_skill_fx {

inline constexpr const char *EFFECTS = "presentation/skill_fx_v1.json";
inline constexpr const char *STAMP = "assets/presentation/combat_fx/.artgen";

// Writes every picture under the packaged root for the effects document. "" on success, else what
// failed.
std::string write(const Dict &effects, const std::string &root, bool frame_tabs);

// artgen's part: reads the effects file from the source data folder and stamps. The exit status.
int run(const std::string &source, const std::string &root, bool frame_tabs);

} // namespace artgen_skill_fx
