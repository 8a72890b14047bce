#pragma once
// Developer scenes of the Hushed Reliquary on a fixed state: once a new hero is in play, the game stops
// saving, takes every effigy's currency, marks past the first levels and two effigies already
// raised, and opens the hall or one effigy's window.
//
//   dravik --headless --scene shrine:effigy0 --frames 40 --shot shrine_effigy.png
//
// "shrine" is the hall, ":effigyN" the window of the N-th effigy and ":compare" the first effigy's
// comparison over its window.

#include <array>
#include <string_view>

class GameState;
class ScreenHost;
class Tree;

namespace shrine_scene {

inline constexpr std::array<std::string_view, 6> SCENES = {
    "shrine", "shrine:effigy0", "shrine:effigy1", "shrine:effigy2", "shrine:effigy3", "shrine:compare"};
inline constexpr int SETTLE_FRAMES = 2;

// The fixed state, kept in memory only.
void seed(GameState &game);
void open(ScreenHost &host, std::string_view scene);
void register_scenes(Tree &tree);

} // namespace shrine_scene
