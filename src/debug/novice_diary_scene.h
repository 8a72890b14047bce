#pragma once
// Developer scene: the game with the novice diary open on its third day, a mission of that day
// ready to claim, once play has begun (a new hero's opening scene is skipped for it).

class AtlasMain;

namespace novice_diary_scene {

inline constexpr const char *SCENE = "novice_diary";

void dress(AtlasMain &host);

} // namespace novice_diary_scene
