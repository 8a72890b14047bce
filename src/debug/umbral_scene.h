#pragma once
// Developer scenes of the Umbral Orb over the screen's sample: once a new hero is in play, the game
// stops saving, takes the orb at a level where every tool is open with mana, four worn pieces and one
// new piece of each grade, and opens the orb window or one of its windows.
//
//   dravik --headless --scene umbral:level --frames 40 --shot umbral_level.png
//
// "umbral" is the orb window; ":pending" the first new piece, ":dismantle" the dismantle window,
// ":level", ":mana", ":resonance" and ":filter" the panels.

#include <array>
#include <string_view>

class ScreenHost;
class Tree;

namespace umbral_scene {

inline constexpr std::array<std::string_view, 7> SCENES = {
    "umbral",      "umbral:pending",   "umbral:dismantle", "umbral:level",
    "umbral:mana", "umbral:resonance", "umbral:filter"};
inline constexpr int SETTLE_FRAMES = 4;

void open(ScreenHost &host, std::string_view scene);
void register_scenes(Tree &tree);

} // namespace umbral_scene
