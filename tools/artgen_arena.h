#pragma once
// Placeholder pictures of the ARENA window: its lobby backdrop (a colosseum's far wall of arches over
// a sand floor) and the defence side's shield icon. Drawn by artgen into the packaged root; the tests
// read the colours here to probe what was drawn.

#include "engine/geometry.h"
#include "engine/image.h"

#include <string>

namespace artgen_arena {

inline constexpr const char *BACKDROP = "assets/presentation/world/depth_v1/dungeon_arena_pvp_far.png";
inline constexpr const char *DEFENCE_ICON = "assets/presentation/growth_stats_v01/stat_defense_v01.png";
inline constexpr int BACKDROP_W = 270, BACKDROP_H = 480, ICON = 32;
inline constexpr Color WALL = Color::bytes(0x3c, 0x2e, 0x26);
inline constexpr Color SAND = Color::bytes(0x6a, 0x52, 0x38);
inline constexpr Color SHIELD = Color::bytes(0x6c, 0x8c, 0xb4);

Image backdrop();
Image defence_icon();

// Writes them under the packaged root `root`; 0, or 1 after naming what failed on stderr.
int write(const std::string &root);

} // namespace artgen_arena
