#pragma once
// The guide tracker's scroll icon, drawn by artgen into the packaged root (the guide book itself comes
// with the quest icons).

#include <string>

namespace artgen_guide {

// Writes it under the packaged root `root`; 0, or 1 after naming what failed on stderr.
int write(const std::string &root);

} // namespace artgen_guide
