#pragma once
// The flow chrome page kit: the framed window look of the flow screens (frame plate, title plaque,
// tab plates) and their row plates. The chrome pictures are not packaged: the frame and the plaque
// come from the game's stone frame painter, the rows fall back to a dark flat plate with a brown
// 2 px border; the inner margins are the same either way.

#include "engine/containers.h"
#include "engine/style_box.h"
#include "engine/widgets.h"

#include <string>
#include <string_view>

class ScreenHost;
class Node;

namespace flow_chrome_kit {

inline constexpr std::string_view CHROME_DIR = "assets/presentation/ui/menu_chrome_flow/";
inline constexpr float FRAME_PAD = 22, FRAME_RIM = 23, FRAME_SLICE = 26;
inline constexpr float ROW_PAD_X = 14, ROW_PAD_Y = 12;
inline constexpr float PLAQUE_GEM = 28;
inline constexpr float WINDOW_PAD = 20;
inline constexpr int BODY_GAP = 8;
inline constexpr Color FRAME_FILL = Color::bytes(0x1e, 0x16, 0x11, 0xf5);
inline constexpr Color FRAME_EDGE = Color::bytes(0xc9, 0x94, 0x47);
inline constexpr Color ROW_FILL = Color::bytes(0x22, 0x19, 0x12);
inline constexpr Color ROW_BORDER = Color::bytes(0x6e, 0x4a, 0x2c);
inline constexpr Color ROW_GOLD_FILL = Color::bytes(0x35, 0x27, 0x18);
inline constexpr Color ROW_GOLD_BORDER = Color::bytes(0xec, 0xb8, 0x5e);

// The window frame plate: inner margins `pad`, never below the frame's rim of 23.
StyleBoxRef frame_box(float pad = FRAME_PAD, const Node *near = nullptr);
// A framed panel `name` filling the page under `parent`, inner margin `pad` (at least the rim);
// returns its body column `name` + "Body" (8 between children).
VBoxContainer *page_frame(Control &parent, const std::string &name, float pad = FRAME_PAD);
// The title plaque plate, its side insets `gem`.
StyleBoxRef plaque_box(float gem = PLAQUE_GEM, const Node *near = nullptr);
// The row plate, plain or gold: inner margins at least 14 at the sides and 12 at top and bottom,
// or `pad` and 0.6 x `pad` when larger.
StyleBoxRef row_box(bool gold = false, float pad = 0);
// The row plate on a panel, and on every state of a button (pressed a shade darker).
PanelContainer &dress_row(PanelContainer &panel, bool gold = false, float pad = 0);
Button &dress_row_button(Button &button, bool gold = false, float pad = 0);
// The active or the inactive tab plate on every state of a tab button.
Button &dress_tab(Button &button, bool active);
// A title that stays on one line, shrinking to fit.
Label &shrink_title(Label &label);
// The open window in the flow frame: the panel's frame plate (`pad`), the title band as a plaque
// with a shrinking title, and its tab buttons as tab plates. Nothing without a window.
void dress_window(ScreenHost &host, float pad = WINDOW_PAD);

} // namespace flow_chrome_kit
