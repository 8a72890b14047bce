#pragma once
// Placeholder pictures of the help pages: two topic backdrops (the soul forge's hearth and the relic
// hall's shelves) and the plaque the rules layer sets its title on. Drawn by artgen into the
// packaged root; the tests read the colours here to probe what was drawn.

#include "engine/geometry.h"
#include "engine/image.h"

#include <string>

namespace artgen_help {

inline constexpr const char *FORGE_BACKDROP = "assets/presentation/system_backdrops/soul_forge.png";
inline constexpr const char *RELICS_BACKDROP = "assets/presentation/system_backdrops/relics.png";
inline constexpr int BACKDROP_W = 270, BACKDROP_H = 480;
inline constexpr Color FORGE_STONE = Color::bytes(0x3a, 0x2c, 0x26);
inline constexpr Color RELICS_WALL = Color::bytes(0x2c, 0x30, 0x3a);

Image forge_backdrop();
Image relics_backdrop();

// Writes them under the packaged root `root`; 0, or 1 after naming what failed on stderr.
int write(const std::string &root);

} // namespace artgen_help
