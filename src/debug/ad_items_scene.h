#pragma once
// A developer scene ("ad_items", reached only through `--scene`) that opens the AD ITEMS window on
// the game screen with the gold blessing running and the others idle; a data folder without a hero
// gets a new one first.
//
//   dravik --headless --scene ad_items --frames 8 --shot ad_items.png

#include <string_view>

class Control;
class ScreenHost;
class Tree;

namespace ad_items_scene {

inline constexpr std::string_view SCENE = "ad_items";
inline constexpr int SETTLE_FRAMES = 2;

// Grants the gold blessing (through the game's operations) and opens the window; returns its body.
Control *build(ScreenHost &host);
void register_scene(Tree &tree);

} // namespace ad_items_scene
