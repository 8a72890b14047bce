#pragma once
// Placeholder pictures of the tutorials: the overlay's nine-slice frame, its pointing hand, the
// ripple strip a completed tap plays, and the guide library's icon and waiting badge. Drawn by
// artgen into the packaged root; the tests read the colours here to probe what was drawn.

#include "engine/geometry.h"
#include "engine/image.h"

#include <string>

namespace artgen_tutorial {

inline constexpr const char *DIR = "assets/presentation/tutorial_v1";
inline constexpr const char *FRAME = "assets/presentation/tutorial_v1/tutorial_frame.png";
inline constexpr const char *HAND = "assets/presentation/tutorial_v1/tutorial_hand.png";
inline constexpr const char *RIPPLE = "assets/presentation/tutorial_v1/tutorial_ripple_strip.png";
inline constexpr const char *GUIDE_ICON = "assets/presentation/tutorial_v1/tutorial_guide_icon.png";
inline constexpr const char *BADGE = "assets/presentation/tutorial_v1/tutorial_pending_badge.png";
// The frame is cut with margins of 28: its side leaves a stretchable middle.
inline constexpr int FRAME_SIDE = 96, FRAME_EDGE = 8;
inline constexpr int HAND_W = 64, HAND_H = 84;
inline constexpr int RIPPLE_FRAMES = 6, RIPPLE_SIDE = 64;
inline constexpr int ICON_SIDE = 64, BADGE_SIDE = 32;
inline constexpr Color FRAME_GOLD = Color::bytes(0xf2, 0xc4, 0x5a);
inline constexpr Color BADGE_RED = Color::bytes(0xd8, 0x3a, 0x2e);

Image frame();
Image hand();
Image ripple();
Image guide_icon();
Image badge();

// Writes them under the packaged root `root` with the folder's stamp; 0, or 1 after naming what
// failed on stderr.
int write(const std::string &root);

} // namespace artgen_tutorial
