#pragma once
// The placeholder pictures of the ally screens' kit: the gold star of the page chips and a companion
// run sheet of eight numbered frames in four columns, each frame its own colour so a picture shows
// which one is drawn. Drawn by artgen into the packaged root.

#include <string>

namespace artgen_ally_kit {

inline constexpr const char *STAR = "assets/presentation/icons/star_gold.png";
inline constexpr const char *RUN_SHEET = "assets/presentation/companions/ally_kit_run_sheet.png";
inline constexpr int SHEET_FRAMES = 8, SHEET_COLUMNS = 4, SHEET_CELL = 64;

// The colour filling frame `i` of the run sheet.
struct Rgb {
    int r, g, b;
};
Rgb frame_color(int i);

// Writes them under the packaged root `root`; 0, or 1 after naming what failed on stderr.
int write(const std::string &root);

} // namespace artgen_ally_kit
