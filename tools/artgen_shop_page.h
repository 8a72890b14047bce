#pragma once
// The placeholder pictures of the shop page: the broker Cindra, her coffer, the favour window's
// counter scene, the relic shrine scene and the talisman card icon. Drawn by artgen into the
// packaged root; a picture already there is kept.

#include <string>
#include <vector>

namespace artgen_shop_page {

// The packaged paths this writer draws.
std::vector<std::string> paths();
// Writes them under the packaged root `root`; 0, or 1 after naming what failed on stderr.
int write(const std::string &root);

} // namespace artgen_shop_page
