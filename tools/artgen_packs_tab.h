#pragma once
// The placeholder pictures of the packs tab's ware cards that the pack kit does not draw: the bell
// of the remove-ads card. Drawn by artgen into the packaged root; a picture already there is kept.

#include <string>
#include <vector>

namespace artgen_packs_tab {

// The packaged paths this writer draws.
std::vector<std::string> paths();
// Writes them under the packaged root `root`; 0, or 1 after naming what failed on stderr.
int write(const std::string &root);

} // namespace artgen_packs_tab
