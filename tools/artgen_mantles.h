#pragma once
// The placeholder portraits of the seal mantles: a cloak on a dark disc, its colour climbing with the
// grade, for every record of the mantle document and every form of the top mantle in the awakening
// document. Drawn by artgen into the packaged root.

#include "base/files.h"

#include <string>

namespace artgen_mantles {

// The side of a portrait, in pixels.
constexpr int SIZE = 96;

// Reads the two documents from the source data folder `source` and writes every portrait they name
// under the packaged root `root`; 0, or 1 after naming what failed on stderr.
int write(FileSystem &source, const std::string &root);

} // namespace artgen_mantles
