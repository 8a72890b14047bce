#pragma once
// The placeholder art of the summon reveal: its six effect sheets under
// assets/presentation/fx/summon_reveal_v1/, each a grid of equal frames (rays turning, a flare
// opening, a beam flickering, streaks flying out, sparkles rising, a halo pulsing), white on clear
// so the reveal's tints colour them, and the Diamond glyph of its wallet row. For the tests'
// packaged root every frame carries a tab in its top-left corner whose colour encodes its index.

#include <string>

namespace artgen_summon_reveal {

inline constexpr const char *DIR = "assets/presentation/fx/summon_reveal_v1";
inline constexpr const char *DIAMOND = "assets/presentation/ui/icons_px/currency_diamond.png";
// Frames across each sheet; the rows follow from the frame count.
inline constexpr int COLUMNS = 4;

// Writes every picture under the packaged root `root`, and the folder's stamp; 0 on success, else 1
// with a message on stderr.
int write(const std::string &root, bool frame_tabs);

} // namespace artgen_summon_reveal
