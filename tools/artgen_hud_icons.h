#pragma once
// Placeholder art of the battle HUD, drawn by artgen into the packaged root: the four advert
// blessing icons, the event boost icon, the world boss door's bell and, for every spirit of the
// shipped bound lanterns content, a portrait per evolution stage. A stamp sits in each folder it
// fills.

#include "base/files.h"

#include <string>

namespace artgen_hud_icons {

inline constexpr const char *BLESSINGS = "assets/presentation/icons/blessings/";
inline constexpr const char *EVENTS = "assets/presentation/icons/events/";
inline constexpr const char *BELL = "assets/presentation/icons/boss_bell.png";
inline constexpr const char *SPIRITS = "assets/presentation/spirits/";
inline constexpr const char *SPIRIT_CONTENT = "progression/bound_lanterns.json";
inline constexpr int EVOLUTION_STAGES = 8; // stages 0 to 7

// Draws everything into `root` with the content of `source` (the data folder); false (and what
// failed on stderr) when a picture cannot be written.
bool draw(FileSystem &source, const std::string &root);

} // namespace artgen_hud_icons
