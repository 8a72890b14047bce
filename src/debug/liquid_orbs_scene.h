#pragma once
// A developer scene ("liquid_orbs", reached only through `--scene`) that shows the hero's resource
// row on the game screen: the full form over the compact one, at several fill levels, with a ward
// line and the liquid moving.
//
//   dravik --headless --scene liquid_orbs --frames 12 --shot liquid_orbs.png

#include <string_view>

class Control;
class ScreenHost;
class Tree;

namespace liquid_orbs_scene {

inline constexpr std::string_view SCENE = "liquid_orbs";
// Frames the game screen gets to start before the page is built.
inline constexpr int SETTLE_FRAMES = 2;

// Node names of the page and its rows: the full row, then two compact ones.
inline constexpr const char *BODY = "LiquidOrbsBody";
inline constexpr const char *FULL_ROW = "LiquidOrbsFull";
inline constexpr const char *COMPACT_ROW = "LiquidOrbsCompact";
inline constexpr const char *EDGE_ROW = "LiquidOrbsEdges";

// Builds the page on the host: a full-height window. Returns its body.
Control *build(ScreenHost &host);

// Registers the scene; the game scene it builds on must be registered with the tree too.
void register_scene(Tree &tree);

} // namespace liquid_orbs_scene
