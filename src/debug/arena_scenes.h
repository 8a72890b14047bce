#pragma once
// Developer scenes of the ARENA window, reached only through `--scene`: "arena_fight", "arena_shop"
// and "arena_ranking" sign in on the emulated store once a hero plays and open the window on that tab.
//
//   dravik --headless --scene arena_fight --frames 30 --shot arena.png

#include <array>
#include <string_view>

class Tree;

namespace arena_scenes {

inline constexpr std::array<std::string_view, 3> SCENES = {"arena_fight", "arena_shop", "arena_ranking"};
inline constexpr int SETTLE_FRAMES = 3;

void register_scenes(Tree &tree);

} // namespace arena_scenes
