#pragma once
// The placeholder gain icons of the encounter's gain feed: seven 32 × 32 pictures, one per currency
// a kill or a payout shows (a coin, a star, a splinter, a sigil, a drop, an ingot, a leaf), each its
// own shape and colour so the rows tell apart at a glance; and the memory tree's tree and its Memory
// Essence glint in the same style. Drawn by artgen into the packaged root.

#include <string>
#include <string_view>
#include <vector>

class Image;

namespace artgen_gain_icons {

inline constexpr int SIZE = 32;

// Every icon's packaged path, in the feed's order of kinds.
std::vector<std::string_view> paths();
// The picture for one path of `paths()` (empty for any other).
Image draw(std::string_view path);
// Writes them all under the packaged root `root`, with a stamp in the folder only they fill;
// 0, or 1 after naming what failed on stderr.
int write(const std::string &root);

} // namespace artgen_gain_icons
