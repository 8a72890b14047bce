#pragma once
// Developer scenes of the relic windows on a fixed state: once a new hero is in play, the game stops
// saving, takes four Wyrmblood pages with ash and cinder, a lit awakening step, Lantern Oil for the
// basins, and opens one window.
//
//   dravik --headless --scene wyrmblood:choice --frames 40 --shot wyrmblood_choice.png
//
// "wyrmblood" is the page view, ":choice" the keep-old/keep-new choice after an advanced reroll,
// "awakening" the awakening window, "font" the Vigil Font and "evolution" the spirit evolution window
// over the spirit window's sample.

#include <array>
#include <string_view>

class GameState;
class ScreenHost;
class Tree;

namespace relic_scenes {

inline constexpr std::array<std::string_view, 5> SCENES = {"wyrmblood", "wyrmblood:choice", "awakening",
                                                           "font", "evolution"};
inline constexpr int SETTLE_FRAMES = 2;

// The fixed state, kept in memory only; with `choice` a reroll of page I waits for the player.
void seed(GameState &game, bool choice);
void open(ScreenHost &host, std::string_view scene);
void register_scenes(Tree &tree);

} // namespace relic_scenes
