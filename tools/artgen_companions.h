#pragma once
// The placeholder art of the figures beside the hero, drawn into the packaged root at the sizes the
// documents under data/presentation/ give: the single follower's run sheet and standing image, a
// sheet per companion actor of the party document (idle, move and attack clips, and a cast clip for
// the first actor of "neral") added to the actor manifest, a sheet per ride beast (idle, run and
// attack rows) and a sprite per shot kind. Every cell carries a tab in its top-left corner whose
// colour encodes the clip and the frame, so pictures can be probed by frame.

#include "engine/image.h"

#include <string>

namespace artgen_companions {

constexpr const char *DIR = "assets/presentation/companions";
constexpr const char *ACTOR_DIR = "assets/presentation/companions/actors";
// A companion actor's cell, its foot pixel and its figure's height in sheet pixels.
constexpr int CELL_W = 48;
constexpr int CELL_H = 64;
constexpr int PIVOT_X = 24;
constexpr int PIVOT_Y = 62;
constexpr int FIGURE_HEIGHT = 52;
// Cell pixels of a tab's side.
constexpr int TAB = 3;

// Clip rows of a companion sheet, and of a beast sheet (idle, run, attack).
enum ClipRow { IDLE = 0, MOVE = 1, ATTACK = 2, CAST = 3 };

// The opaque tab colour of frame `frame` of the clip in row `row`. `sheet` tells the kinds of
// sheet apart: 0 the follower, 1 companion actors, 2 beasts.
Color frame_tab(int sheet, int row, int frame);

// Writes every picture the documents of `source` (the data folder) name under `root`, adds the
// companion actors to the actor manifest there, and writes the folder's stamp; 0 on success, else 1
// with a message on stderr.
int write(const std::string &source, const std::string &root, bool frame_tabs);

} // namespace artgen_companions
