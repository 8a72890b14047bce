#pragma once
// The placeholder hall of the hero's legacy, drawn into the packaged root's
// assets/presentation/menu_art_flow/: a dim stone hall of three arches over a gold-lit floor, which
// the legacy window shows above its relics.

#include "engine/image.h"

#include <string>

namespace artgen_legacy {

constexpr const char *DIR = "assets/presentation/menu_art_flow";
constexpr int HALL_W = 480, HALL_H = 150;

Image hall_scene();

// Writes the picture and the folder's stamp under `root`; 0 on success, else 1 with a message on
// stderr.
int write(const std::string &root);

} // namespace artgen_legacy
