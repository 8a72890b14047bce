#pragma once
// The placeholder pictures of the adventure map: the ember its road is drawn with, the three marker
// seals (current, cleared, locked), the markers' mode icons (mine, belfry, boss bell, vigil font,
// soul splinter, experience, quest scroll, map glyph) and the corner doors' diary and road. Drawn by
// artgen into the packaged root; no terrain is drawn, so the map shows its procedural land.

#include <string>

namespace artgen_adventure_map {

// Writes them all under the packaged root `root`; 0, or 1 after naming what failed on stderr.
int write(const std::string &root);

} // namespace artgen_adventure_map
