#pragma once
// The placeholder strike sheets of the familiars: one sheet (image and frame list) per element and
// one for strikes without an element, a ring of light that opens and fades over six frames in the
// element's tint. Drawn by artgen into the packaged root's effect folder.

#include <string>

namespace artgen_familiar_fx {

inline constexpr int CELL = 48;
inline constexpr int FRAMES = 6;

// Writes every sheet under the packaged root `root`; 0, or 1 after naming what failed on stderr.
int write(const std::string &root);

} // namespace artgen_familiar_fx
