#pragma once
// A developer scene for the special battle frame: once play has begun, a sandboxed trial of the
// current stage runs in the frame over the main screen, which holds the main world until QUIT.
//
//   dravik --headless --scene special_battle --frames 90 --shot special.png

#include "engine/control.h"

class AtlasMain;
class GameState;
class SpecialBattleFrame;

namespace special_battle_scene {

inline constexpr const char *SCENE = "special_battle";
inline constexpr const char *NODE = "SpecialBattleScene";
inline constexpr const char *QUIT = "SpecialBattleQuit";

// Opens the scene over the host once play has begun.
void dress(AtlasMain &host);
// Opens it now over a host in play; null when there is no game to copy.
Control *open(AtlasMain &host);

} // namespace special_battle_scene
