#pragma once
// The placeholder art of the legendary skill visuals, drawn into the packaged root's
// assets/presentation/legend_fx/ from data/presentation/skills_legendary_v1.json: every sheet each
// row names, sized to hold the frames the row lists (a main sheet holds the classic cells of 96 by
// 96, four across and three down). For the tests' packaged root every frame carries a tab in its
// top-left corner whose colour encodes the frame index, and a blizzard fragment is the tab colour whole,
// since it is drawn small; the game's art has no tabs and its fragments take the row's colour.
// The skill_02 main sheet also carries the cold glint at its cell.

#include "engine/image.h"

#include <string>

namespace artgen_legend_fx {

constexpr const char *DIR = "assets/presentation/legend_fx";
constexpr const char *CONTENT = "presentation/skills_legendary_v1.json";

// Writes every picture the content file of `source` (the data folder) names under `root`, and the
// folder's stamp; 0 on success, else 1 with a message on stderr.
int write(const std::string &source, const std::string &root, bool frame_tabs);

} // namespace artgen_legend_fx
