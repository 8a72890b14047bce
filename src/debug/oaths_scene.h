#pragma once
// Developer scenes of the oath inscriptions windows on a fixed state: once a new hero is in play, the
// game stops saving, takes five open lines (one doubled by a garb, one locked, one of the top tier),
// sigils for fifty changes, and opens one window.
//
//   dravik --headless --scene oaths:running --frames 40 --shot oaths_running.png
//
// "oaths" is the main window on page 1; ":page2" on page 2, ":content" the page per content, ":odds"
// the odds, ":auto" the automatic change window and ":running" an automatic change under way.

#include <array>
#include <string_view>

class GameState;
class ScreenHost;
class Tree;

namespace oaths_scene {

inline constexpr std::array<std::string_view, 6> SCENES = {"oaths",      "oaths:page2", "oaths:content",
                                                           "oaths:odds", "oaths:auto",  "oaths:running"};
inline constexpr int SETTLE_FRAMES = 2;

// The fixed state, kept in memory only.
void seed(GameState &game);
// Only the inscriptions of that state (which also open their gate), for a window shown on a game of
// its own: its level, rank and saving stay as they are.
void sample(GameState &game);
// Opens the window of `scene` (one of `SCENES`) over the seeded game.
void open(ScreenHost &host, std::string_view scene);
void register_scenes(Tree &tree);

} // namespace oaths_scene
