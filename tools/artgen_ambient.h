#pragma once
// The placeholder art of the region ambient layers and of the cinder moth's burn, drawn into the
// packaged root's assets/presentation/ambient/ at the sizes their documents under data/presentation/
// give: the belfry patch atlas, the lantern atlas, the belfry props, the mire objects, the burn
// atlas and the region ambience rows' sheets; and the sealstrike's two contact sheets under
// assets/presentation/skill_fx/. For the tests' packaged root every frame carries a small tab in its top-left
// corner whose colour encodes the frame index, so pictures can be probed by frame; the game's art has none.

#include "engine/image.h"

#include <string>

namespace artgen_ambient {

constexpr const char *DIR = "assets/presentation/ambient";

// The opaque tab colour of frame `frame` (distinct for the first 18 frames).
Color frame_tab(int frame);
// A frame tab's side for a frame of that width and height, in atlas pixels.
int tab_side(int width, int height);

// Writes every picture the documents of `source` (the data folder) name under `root`, and the
// folder's stamp; 0 on success, else 1 with a message on stderr.
int write(const std::string &source, const std::string &root, bool frame_tabs);

} // namespace artgen_ambient
