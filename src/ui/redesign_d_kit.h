#pragma once
// The redesign page kit: framed parts ("panel", "slot", "button_dark") cut from the kit's parts
// pictures, and the skinning of a built window in that look. The parts pictures are not packaged,
// so every part falls back to a flat dark panel with a bronze edge. `skin_deferred` dresses a
// window once it is laid out: its list cards by their state, the tiles it names as slots, and its
// primary buttons in the ember plate.

#include "engine/containers.h"
#include "engine/style_box.h"
#include "engine/texture.h"
#include "engine/widgets.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Node;

namespace redesign_d_kit {

inline constexpr std::string_view PARTS_DIR = "assets/presentation/ui/redesign_d/";
inline constexpr std::string_view SKINNED = "redesign_skinned";
inline constexpr Color BRONZE = Color::bytes(0xa8, 0x74, 0x3e);
inline constexpr Color PANEL_FILL = Color::bytes(0x1a, 0x13, 0x0e, 0xf2);
inline const Sides PART_PAD{14, 10, 14, 10};

// A framed box of a part: the part's picture sliced at `margin` texels when packaged, else the flat
// dark panel with a bronze edge; inner margins `pad`, edge tinted by `tint`. Near a node in a tree
// with files: made once per argument set and kept by that tree's resource cache; otherwise made anew.
StyleBoxRef part_box(std::string_view part, float margin = 16, const Sides &pad = PART_PAD,
                     Color tint = WHITE, const Node *near = nullptr);
// The rim tint of a colour: lightened a quarter of the way to white, opaque.
Color _rim_tint(Color color);

// A list card dressed by its `row_state` mark: "ready" highlighted, "done" dimmed, else plain.
Control &skin_card(Control &card, float pad = 14);
// An icon tile dressed as a slot with the rim tint of `rim`.
Control &skin_slot(Control &tile, Color rim = BRONZE);
// A framed picture `height` high named `name`, the art covering the frame.
std::unique_ptr<PanelContainer> framed_art(const std::string &path, float height,
                                           const std::string &name = "FramedArt");
// A rounded pill of an icon and words, its edge in `edge`.
std::unique_ptr<PanelContainer> pill(const Node &near, const std::string &icon, const std::string &words,
                                     const std::string &name = "Pill", Color edge = BRONZE,
                                     float icon_px = 28);
// The ember plate on a button, its caption in the bold kit face of `near`'s tree.
Button &ember_button(const Node &near, Button &button);

// Once the window is laid out (at the end of this frame), and only once per window: cards by
// state (and the controls named in `cards`), the controls named in `slots` as slots, primary
// buttons in ember (every text button when `ember`).
void skin_deferred(Control &root, bool ember = false, std::vector<std::string> slots = {},
                   std::vector<std::string> cards = {});

// The texture cut to its used rectangle (made anew each call); none for none.
TextureRef ink_of(const TextureRef &texture);
// The packaged picture at `path` cut to its used rectangle, cached per path; none when the file is
// not there (or `near` is in no tree with files).
TextureRef ink_cropped(std::string_view path, const Node *near);

} // namespace redesign_d_kit
