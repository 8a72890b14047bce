#pragma once
// A developer scene ("ad_gold", reached only through `--scene`) that shows the battle page with the
// advert gold pill up, once a hero is in play; a data folder without one gets a new hero first.
//
//   dravik --headless --scene ad_gold --frames 40 --shot ad_gold.png

#include <string_view>

class Control;
class ScreenHost;
class Tree;

namespace ad_gold_scene {

inline constexpr std::string_view SCENE = "ad_gold";
inline constexpr int SETTLE_FRAMES = 2;

// Brings the offer up on the battle page's gold HUD once play runs; returns the game screen.
Control *build(ScreenHost &host);
void register_scene(Tree &tree);

} // namespace ad_gold_scene
