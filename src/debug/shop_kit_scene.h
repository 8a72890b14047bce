#pragma once
// A developer scene ("shop_kit", reached only through `--scene`) that shows the pack kit over the
// game screen on sample packs that are not saved: the price button in each state (free ready, free
// sold out, a key chest short of keys and one within reach, a money pack without a store), a row
// of offer tiles, and the pouch window on its fixed-layout canvas.
//
//   dravik --headless --scene shop_kit --frames 8 --shot shop_kit.png

#include <string_view>

class Control;
class GameState;
class ScreenHost;
class Tree;

namespace shop_kit_scene {

inline constexpr std::string_view SCENE = "shop_kit";
inline constexpr int SETTLE_FRAMES = 2;
inline constexpr std::string_view PAGE = "ShopKitPage";
// The Ember Keys the scene's player holds: enough for one sample chest, short for the other.
inline constexpr int64_t KEYS_HELD = 800;

// Puts the sample state on the game (keys, one free pack taken) without saving it.
void seed(GameState &game);
// The page of buttons and tiles, and the pouch window opened over it; answers the page.
Control *show(ScreenHost &host);
void register_scene(Tree &tree);

} // namespace shop_kit_scene
