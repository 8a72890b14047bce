#pragma once
// The placeholder pictures of the spirit window: the ring under a slotted spirit (a plain circle), the level
// icon every spirit picture falls back on, the equip and light element badges, the spirit role icons the
// roster and the cards show, and the attack strips of the spirit detail, one per form from Legendary (a
// lantern flaring and throwing a spark across six cells) (the growth stat icons other screens draw in code
// when they are missing stay undrawn). Each is a round badge in its own colour with a plain sign, so a shot
// shows which one is drawn. A picture another step drew first is kept. Drawn by artgen into the packaged
// root.

#include <string>

namespace artgen_spirit_ui {

inline constexpr const char *RING = "assets/presentation/spirits/ui/spirit_ring_v1.png";
inline constexpr int RING_SIDE = 128, ICON_SIDE = 64;
// The attack strips: "<ATTACK_DIR>spirit_attack_e<form>.png", ATTACK_FRAMES cells of ATTACK_CELL.
inline constexpr const char *ATTACK_DIR = "assets/presentation/spirits/attack/";
inline constexpr int ATTACK_CELL = 64, ATTACK_FRAMES = 6, ATTACK_FIRST_FORM = 4, ATTACK_LAST_FORM = 7;

// Writes them under the packaged root `root`; 0, or 1 after naming what failed on stderr.
int write(const std::string &root);

} // namespace artgen_spirit_ui
