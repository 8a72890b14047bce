#pragma once
// The placeholder art of the companion support window: a front still of every companion actor the
// party document lists (a cloaked figure in the companion's own colours, facing the viewer) and the
// window's backdrop, a dusky camp. Drawn by artgen into the packaged root.

#include "base/files.h"
#include "engine/image.h"

#include <string>

namespace artgen_support_art {

inline constexpr const char *FRONT_DIR = "assets/presentation/companions/front";
inline constexpr const char *BACKDROP = "assets/presentation/system_backdrops/companions.png";
inline constexpr int STILL_SIDE = 96;

// The front still of `actor`, `STILL_SIDE` square.
Image still(const std::string &actor);

// Reads the party document through `source` (rooted at the data folder) and writes the pictures
// under `root`; 0 on success, else 1 after naming what failed on stderr.
int write(FileSystem &source, const std::string &root);

} // namespace artgen_support_art
