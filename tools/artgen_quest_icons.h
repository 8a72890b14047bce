#pragma once
// The placeholder pictures of the quest board and its HUD entries: the quest scroll, the guide book,
// the board's row glyphs (seal, forge, skills, map, character), the shrine entry, the skill and mantle
// tickets, the errands' raven, the summoned sword's icon, and the diamond and Hollow Jade rewards. Drawn by
// artgen into the packaged root.

#include <string>

namespace artgen_quest_icons {

// Writes them all under the packaged root `root`; 0, or 1 after naming what failed on stderr.
int write(const std::string &root);

} // namespace artgen_quest_icons
