#pragma once
// The placeholder pictures of the mastery windows: the Mastery points icon and the stat pictures of the
// tree's nodes that no other screen shows (skill damage, boss and monster damage, the experience
// blessing). Drawn by artgen into the packaged root; the coin and the attack picture come with the
// other screens' art, and a node without its picture shows a drawn stat glyph.

#include <string>
#include <string_view>
#include <vector>

class Image;

namespace artgen_mastery_art {

// Every picture's packaged path.
std::vector<std::string_view> paths();
// Writes them all under the packaged root `root`, with a stamp in the folder only they fill;
// 0, or 1 after naming what failed on stderr.
int write(const std::string &root);

} // namespace artgen_mastery_art
