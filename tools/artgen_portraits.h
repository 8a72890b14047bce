#pragma once
// The placeholder art of the hero's portraits: a head-and-shoulders bust per body (the profile's
// dais and the status sheet show it) and the wardrobe backdrop the dais stands in. Drawn by artgen
// into the packaged root, with a stamp in each folder they fill.

#include "engine/image.h"

#include <string>
#include <string_view>

namespace artgen_portraits {

constexpr const char *BUST_DIR = "assets/presentation/portraits";
constexpr const char *BACKDROP_DIR = "assets/presentation/system_backdrops";
constexpr const char *BACKDROP = "assets/presentation/system_backdrops/wardrobe_stage.png";
constexpr int BUST_SIZE = 128;
// The backdrop's size: the dais point (281, 193) sits at its middle and on its floor.
constexpr int BACKDROP_W = 562;
constexpr int BACKDROP_H = 300;
// The face's middle as a share of the bust's side, and the skin colour drawn there, for probing.
constexpr float FACE_X = 0.5f;
constexpr float FACE_Y = 0.36f;
Color skin();

// The bust of "female" or "male" (any other name draws the male bust).
Image bust(std::string_view gender);
Image wardrobe_stage();
// Writes the two busts and the backdrop under `root`; 0, or 1 after naming what failed on stderr.
int write(const std::string &root);

} // namespace artgen_portraits
