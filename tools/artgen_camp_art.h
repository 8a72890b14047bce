#pragma once
// The placeholder art of the companion camp: a front strip of every companion actor the party
// document lists (four square frames of its front still breathing up and down), the camp stage's
// backdrop with its frame band along the top, and the advancement board's pedestal. Drawn by artgen
// into the packaged root.

#include "base/files.h"

#include <string>

namespace artgen_camp_art {

inline constexpr const char *FRONT_DIR = "assets/presentation/companions/front";
inline constexpr const char *BACKDROP = "assets/presentation/menu_backdrops/ally_camp_stage.png";
inline constexpr const char *PEDESTAL = "assets/presentation/companions/ui/advancement_pedestal_v1.png";
inline constexpr int STRIP_FRAMES = 4;
// The backdrop's frame band, rows the stage never shows.
inline constexpr int BAND_ROWS = 14;

// Reads the party document through `source` (rooted at the data folder) and writes the pictures
// under `root`; 0 on success, else 1 after naming what failed on stderr.
int write(FileSystem &source, const std::string &root);

} // namespace artgen_camp_art
