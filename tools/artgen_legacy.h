#pragma once
// The placeholder art of the relics and the hero's legacy: the hall the legacy window shows above its
// relics (a dim stone hall of three arches over a gold-lit floor, in
// assets/presentation/menu_art_flow/), and one reliquary icon per relic of the draw rules, tinted by
// what it raises (assets/presentation/relics/<id>.png, the `icon` of its definition).

#include "engine/image.h"

#include <string>
#include <string_view>

namespace artgen_legacy {

constexpr const char *DIR = "assets/presentation/menu_art_flow";
constexpr const char *RELIC_DIR = "assets/presentation/relics";
constexpr int HALL_W = 480, HALL_H = 150;
constexpr int RELIC_ICON = 64;

Image hall_scene();
Image relic_icon(std::string_view effect);

// Writes the pictures and the folders' stamps under `root`, the relics read from the draw rules of the
// data folder `source`; 0 on success, else 1 with a message on stderr.
int write(const std::string &source, const std::string &root);

} // namespace artgen_legacy
