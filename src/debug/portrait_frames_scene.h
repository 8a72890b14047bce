#pragma once
// A developer scene ("portrait_frames", reached only through `--scene`) that shows the hero's bust
// in every frame on the game screen: no frame, then each frame in table order, at the size the
// appearance page draws them and at the shop's larger size.
//
//   dravik --headless --scene portrait_frames --frames 8 --shot portrait_frames.png

#include <string_view>

class Control;
class ScreenHost;
class Tree;

namespace portrait_frames_scene {

inline constexpr std::string_view SCENE = "portrait_frames";
inline constexpr int SETTLE_FRAMES = 2;
inline constexpr float SMALL_FACE = 72;
inline constexpr float LARGE_FACE = 120;
// Three to a row, so the larger busts fit the narrowest phone.
inline constexpr int COLUMNS = 3;
inline constexpr const char *BODY = "PortraitFramesBody";

// Builds the page on the host; each bust is named "FramedBust_<id or none>_<face>". Returns its body.
Control *build(ScreenHost &host);
void register_scene(Tree &tree);

} // namespace portrait_frames_scene
