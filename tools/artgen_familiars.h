#pragma once
// The placeholder art of the familiars ("wraithkin"): each familiar of the familiars document at its
// four forms, on a dark disc for cards and without it for the fused figure, the weapon familiars'
// blades with the handle at the lower left, the Wraith Soul icon, the summoning circle and the summon
// banner, and the kinship window's health icon. Drawn by artgen into the packaged root.

#include "base/files.h"

#include <string>

namespace artgen_familiars {

// The side of a familiar or weapon picture, in pixels.
constexpr int SIZE = 128;

// Reads the familiars document from the source data folder `source` and writes every picture under
// the packaged root `root`; 0, or 1 after naming what failed on stderr.
int write(FileSystem &source, const std::string &root);

} // namespace artgen_familiars
