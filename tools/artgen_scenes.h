#pragma once
// The placeholder region scenes of the battle view, drawn into the packaged root's
// assets/presentation/world/: the first region's side-on scene (its painted ground band starts at
// row 166, where the profiles put its foot line) and, for the second region, a scene and three depth
// planes (a sky plane that reaches the top of the world, a back plane whose top row is opaque and a
// front plane whose top band is transparent). data/world_profiles.json names these files.

#include "engine/image.h"

#include <string>

namespace artgen_scenes {

constexpr const char *DIR = "assets/presentation/world";
// The first scene's ground band: its first row and colour, which tests look for under the feet.
constexpr int GROUND_ROW = 166;
constexpr Color GROUND_BAND = Color::bytes(0x7a, 0x6a, 0x4f);
// The second region's back plane: its foot row and the colour of its ground band there.
constexpr int MIRE_FOOT_ROW = 120;
constexpr Color MIRE_GROUND = Color::bytes(0x5e, 0x6b, 0x47);
// The second region's sky plane colour at its top, and the front plane's mud.
constexpr Color MIRE_SKY_TOP = Color::bytes(0x3b, 0x4a, 0x52);
constexpr Color MIRE_MUD = Color::bytes(0x2e, 0x35, 0x26);

Image first_scene();
Image mire_scene();
Image mire_sky();
Image mire_back();
Image mire_front();

// Writes every picture and the folder's stamp under `root`; 0 on success, else 1 with a message on
// stderr.
int write(const std::string &root);

} // namespace artgen_scenes
