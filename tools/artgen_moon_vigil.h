#pragma once
// The Pale Moon Vigil's pictures: the Moon Wax drop, the wax pouch, the moon chest and the window's
// banner, drawn by artgen into the packaged root.

#include <string>

namespace artgen_moon_vigil {

// Writes them under the packaged root `root`; 0, or 1 after naming what failed on stderr.
int write(const std::string &root);

} // namespace artgen_moon_vigil
