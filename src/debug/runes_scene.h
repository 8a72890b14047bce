#pragma once
// Developer scenes of the runes window on a fixed state: once a new hero is in play, the game stops
// saving, reaches the promotion that opens runes, and takes a bag of runes, Grave Salt and a rune in
// the worn blade's first socket.
//
//   dravik --headless --scene runes:bag --frames 40 --shot runes_bag.png
//
// "runes" opens the BLADE tab; ":blade", ":bag", ":words" and ":altar" a tab, ":picker" the picker
// of the worn blade's first socket.

#include <array>
#include <string_view>

class GameState;
class ScreenHost;
class Tree;

namespace runes_scene {

inline constexpr std::array<std::string_view, 6> SCENES = {"runes",       "runes:blade", "runes:bag",
                                                           "runes:words", "runes:altar", "runes:picker"};
inline constexpr int SETTLE_FRAMES = 2;

// The fixed state, kept in memory only.
void seed(GameState &game);
// Opens the window of `scene` (one of `SCENES`) over the seeded game.
void open(ScreenHost &host, std::string_view scene);
void register_scenes(Tree &tree);

} // namespace runes_scene
