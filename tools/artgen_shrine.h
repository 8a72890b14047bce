#pragma once
// The placeholder pictures of the Hushed Reliquary: the hall's backdrop (a dim vault of four arches),
// one robed effigy per effigy id, each in its own colour under a seal ring, and the magnifier glyph of
// its compare button. Drawn by artgen into the packaged root.

#include "engine/image.h"

#include <string>
#include <string_view>

namespace artgen_shrine {

inline constexpr const char *DIR = "assets/presentation/sealed_shrine";
inline constexpr std::string_view EFFIGIES[] = {"warden", "veiled", "fiend", "ashwyrm"};
inline constexpr const char *INSPECT = "assets/presentation/ui/icons_px/glyph_inspect.png";

Image backdrop();
Image effigy(size_t index);
Image inspect_glyph();

// Writes them under the packaged root `root`; 0, or 1 after naming what failed on stderr.
int write(const std::string &root);

} // namespace artgen_shrine
