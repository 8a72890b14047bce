#pragma once
// Developer scenes of the online screens over the game, reached only through `--scene`:
// "online_gate:<mode>" shows the online gate in one of its six modes with every choice offered, and
// "reset_chip:daily" or "reset_chip:weekly" the reset countdown chip on its own, counting down by the
// server clock. Both wait for a bearer in play (one is awakened, never saved, on an empty folder).
//
//   dravik --headless --scene online_gate:signin --frames 30 --shot gate.png

#include <string>
#include <string_view>

class Control;
class ScreenHost;
class Tree;

namespace online_scenes {

inline constexpr std::string_view GATE_PREFIX = "online_gate:";
inline constexpr std::string_view CHIP_PREFIX = "reset_chip:";
inline constexpr std::string_view CHIP_KINDS[] = {"daily", "weekly"};
inline constexpr int SETTLE_FRAMES = 2;

// The gate in `mode`, or the chip of `kind`, put on `host`.
Control *build_gate(ScreenHost &host, const std::string &mode);
Control *build_chip(ScreenHost &host, const std::string &kind);
void register_scenes(Tree &tree);

} // namespace online_scenes
