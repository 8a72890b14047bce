#pragma once
// The placeholder pictures of the Ember Key tab and the pack detail windows: the ice diamond chest,
// the green jade chest, the remove-ads bell and the check mark of days already sent. Drawn by
// artgen into the packaged root; a picture already there is kept.

#include <string>
#include <vector>

namespace artgen_key_chests {

// The packaged paths this writer draws.
std::vector<std::string> paths();
// Writes them under the packaged root `root`; 0, or 1 after naming what failed on stderr.
int write(const std::string &root);

} // namespace artgen_key_chests
