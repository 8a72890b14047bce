#pragma once
// The placeholder pictures of the pack kit: the chest of each pack kind and the general chest, the
// no-ads icon and the Ember Key, a header per offer theme, and the pack art, plates, frames and
// strips of the pack cards and windows. Drawn by artgen into the packaged root; a picture already
// there is kept.

#include <string>
#include <string_view>
#include <vector>

namespace artgen_shop_kit {

// The packaged paths this writer draws.
std::vector<std::string> paths();
// Writes them under the packaged root `root`; 0, or 1 after naming what failed on stderr.
int write(const std::string &root);

} // namespace artgen_shop_kit
