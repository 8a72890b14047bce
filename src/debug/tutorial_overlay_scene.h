#pragma once
// A developer scene ("tutorial_overlay", reached only through `--scene`) that shows the tutorial
// overlay over the game screen pointing at a sample button: the four dims around the hole, the
// frame, the hand and a message box with its buttons.
//
//   dravik --headless --scene tutorial_overlay --frames 8 --shot tutorial_overlay.png

#include "engine/geometry.h"

#include <string_view>

class Control;
class ScreenHost;
class Tree;

namespace tutorial_overlay_scene {

inline constexpr std::string_view SCENE = "tutorial_overlay";
inline constexpr int SETTLE_FRAMES = 2;
inline constexpr const char *TARGET = "TutorialSceneTarget";
// The sample button, in the screen's units: low in the middle, as a dock button sits.
inline constexpr Rect2 TARGET_RECT = Rect2(260, 900, 200, 80);

// Puts the sample button and the overlay on the host; returns the overlay.
Control *build(ScreenHost &host);
void register_scene(Tree &tree);

} // namespace tutorial_overlay_scene
