#pragma once
// The hold card of a skill tile: holding a finger on a tile of the skills page for HOLD_S shows the
// skill's name, its behaviour sentence and its mana and recovery numbers above the tile (below it
// near the top of the screen); lifting the finger hides it, and that release opens nothing. The
// tile is a `ScrollTapButton`, whose press feedback drives the card; a drag ends the press.

#include "engine/geometry.h"

#include <string>

class ScreenHost;
class ScrollTapButton;
class Control;

namespace skill_peek {

inline constexpr double HOLD_S = 0.35;
inline constexpr const char *NAME = "SkillPeek";
inline constexpr int LAYER = 200;

void attach(ScreenHost &host, ScrollTapButton &button, const std::string &id);

// Where a card of `card` size goes for a tile at `tile` on a screen of `view` size: centred over the
// tile 8 px above it, 8 px below it when its top would come higher than 80 px, then kept 8 px inside.
Vec2 _place(Rect2 tile, Vec2 card, Vec2 view);

} // namespace skill_peek
