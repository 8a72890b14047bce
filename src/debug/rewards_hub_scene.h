#pragma once
// A developer scene ("rewards_hub", reached only through `--scene`) that opens the REWARDS hub on the
// game screen over the window registry's sample (two mails, a play chest reached, three adverts
// watched today); a data folder without a hero gets a new one first.
//
//   dravik --headless --scene rewards_hub --frames 8 --shot rewards_hub.png

#include <string_view>

class Control;
class ScreenHost;
class Tree;

namespace rewards_hub_scene {

inline constexpr std::string_view SCENE = "rewards_hub";
inline constexpr int SETTLE_FRAMES = 2;

// Seeds the sample and opens the hub; returns its body.
Control *build(ScreenHost &host);
void register_scene(Tree &tree);

} // namespace rewards_hub_scene
