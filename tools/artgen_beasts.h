#pragma once
// The placeholder pictures of the beast windows: one icon per beast of the content, the lair's
// backdrop, and the whistle, Beast Token, saddle, fruit bag and the three fruits. Drawn by artgen into
// the packaged root.

#include <string>

namespace artgen_beasts {

// Reads the beasts from the content folder `source` and writes the pictures under the packaged root
// `root`, keeping a picture already there; 0, or 1 after naming what failed on stderr.
int write(const std::string &source, const std::string &root);

} // namespace artgen_beasts
