#pragma once
// A developer scene ("monthly_event", reached only through `--scene`) that announces a sample Pale
// Moon Vigil open now and opens its window on the tasks page; a data folder without a hero gets a new
// one first.
//
//   dravik --headless --scene monthly_event --frames 8 --shot monthly_event.png

#include <string_view>

class Control;
class ScreenHost;
class Tree;

namespace monthly_event_scene {

inline constexpr std::string_view SCENE = "monthly_event";
inline constexpr int SETTLE_FRAMES = 2;

Control *build(ScreenHost &host);
void register_scene(Tree &tree);

} // namespace monthly_event_scene
