#pragma once
// The placeholder art of the Umbral Orb: one icon per piece type (a bracelet, earrings, a ring and a
// pendant, each in its element's colour), the mana drop, the fragment shard, the orb itself and the
// resonance totals' ATK, HP and amplify marks (assets/presentation/icons/umbral/), the orb's stage (a
// violet dais under a dark sky, assets/presentation/menu_art_flow/umbral_orb_scene.png) and its
// system screen's backdrop (assets/presentation/system_backdrops/umbral_orb.png).

#include "engine/image.h"

#include <string>
#include <string_view>

namespace artgen_umbral {

constexpr const char *ICON_DIR = "assets/presentation/icons/umbral";
constexpr int ICON = 64;
constexpr int ORB = 128;
constexpr int STAGE_W = 480, STAGE_H = 300;
constexpr int BACKDROP_W = 360, BACKDROP_H = 640;

// `kind` is a piece type id, "mana", "fragment", "orb", "atk", "hp" or "amplify"; anything else draws
// a plain disc.
Image icon(std::string_view kind);
Image stage();
Image backdrop();

// Writes the pictures and the icon folder's stamp under `root`; 0 on success, else 1 with a message on
// stderr.
int write(const std::string &root);

} // namespace artgen_umbral
