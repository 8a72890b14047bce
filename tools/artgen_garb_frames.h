#pragma once
// Placeholder pictures of what the hero wears: the five portrait frames (square, a ring in each
// frame's colour around a clear opening of 72/96 of the side) and one icon per warden garb row of the
// garb content, plus the arena garb's. Drawn by artgen into the packaged root; the tests read the
// ring colours here to probe a framed bust.

#include "engine/geometry.h"
#include "engine/image.h"

#include <string>
#include <string_view>

namespace artgen_garb_frames {

inline constexpr const char *GARBS = "progression/wardens_garb_v1.json";
inline constexpr const char *FRAME_DIR = "assets/presentation/ui/portrait_frames";
inline constexpr const char *GARB_DIR = "assets/presentation/icons/wardens_garb_pd";
inline constexpr int FRAME_SIZE = 96;
inline constexpr int FRAME_OPENING = 72;
inline constexpr int GARB_SIZE = 64;

// The ring's colour of a frame's art file ("bronze.png" and the rest); grey for another name.
Color ring(std::string_view file);
Image frame(std::string_view file);
// A tunic icon whose cloth darkens and whose trim brightens with `rank`.
Image garb_icon(int rank);
// Writes the frames and the garb icons under `root`; 0, or 1 after naming what failed on stderr.
int write(const std::string &source, const std::string &root);

} // namespace artgen_garb_frames
