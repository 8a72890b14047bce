#pragma once
// The forge screens' placeholder pictures: the three regional essences' own drops, a soul weapon blade
// per recipe of the soul weapon content in its soul's colour, and the engraving board's empty cell,
// Chaos Ash, one pale gem per shape (the screen tints it by rarity) and one plate per rarity. Drawn by
// artgen into the packaged root, from the content under the data folder.

#include <string>

namespace artgen_forge {

// Writes them under the packaged root `root` with a stamp in each folder they fill; 0, or 1 after
// naming what failed on stderr.
int write(const std::string &data, const std::string &root);

} // namespace artgen_forge
