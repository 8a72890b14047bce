#pragma once
// The placeholder pictures of the screens after a boss fight: the defeat panel's row icons, its
// training plate (a nine-slice with 12-unit margins) and advert badge, the battle analysis button,
// its summary icons, the skull of an empty ledger, the battle glyph and the promotion badges (the
// defeat panel's emblem). Drawn by artgen into the packaged root; the coin comes with the gain icons.

#include <string>
#include <string_view>
#include <vector>

class Image;

namespace artgen_result_art {

// Every picture's packaged path.
std::vector<std::string_view> paths();
// The picture for one path of `paths()` (empty for any other).
Image draw(std::string_view path);
// Writes them all under the packaged root `root`, with a stamp in the folder only they fill;
// 0, or 1 after naming what failed on stderr.
int write(const std::string &root);

} // namespace artgen_result_art
