#pragma once
// A developer scene ("ally_kit", reached only through `--scene`) that shows the ally screens' kit on
// the game screen: a pill row, text tabs with a locked tab, page chips with the star between both
// arrows, an empty, a half and an over-full bar, an inset, and the companion preview playing the
// placeholder run sheet.
//
//   dravik --headless --scene ally_kit --frames 12 --shot ally_kit.png

#include <string_view>

class Control;
class ScreenHost;
class Tree;

namespace ally_kit_scene {

inline constexpr std::string_view SCENE = "ally_kit";
// Frames the game screen gets to start before the page is built.
inline constexpr int SETTLE_FRAMES = 2;
// The run sheet artgen draws: eight frames in four columns of 64, played at 4 a second.
inline constexpr const char *RUN_SHEET = "assets/presentation/companions/ally_kit_run_sheet.png";
inline constexpr int SHEET_FRAMES = 8, SHEET_COLUMNS = 4, SHEET_CELL = 64;
inline constexpr double SHEET_FPS = 4;
inline constexpr float PREVIEW_SIDE = 192;
inline constexpr float HALF_BAR_W = 400;

// Node names the page's parts go by.
inline constexpr const char *BODY = "AllyKitBody";
inline constexpr const char *HALF_BAR = "AllyKitHalfBar";
inline constexpr const char *PREVIEW = "AllyKitPreview";

// Builds the page on the host: a full-height window. Returns its body.
Control *build(ScreenHost &host);

// Registers the scene; the game scene it builds on must be registered with the tree too.
void register_scene(Tree &tree);

} // namespace ally_kit_scene
