#pragma once
// The look of the settings window's controls: the menu button's bare look, the drawn tick box and
// the text colour.

#include "engine/texture.h"
#include "engine/widgets.h"

class Tree;

namespace settings_control_style {

// The settings text colour.
inline constexpr Color TEXT = Color::bytes(0xf1, 0xe6, 0xcb);

// The tick box picture: a dark square with a bronze 2 px edge, and a gold tick when ticked.
inline constexpr int CHECKBOX_SIDE = 32;
inline constexpr Color CHECKBOX_FILL = Color::bytes(0x1e, 0x18, 0x14);
inline constexpr Color CHECKBOX_EDGE = Color::bytes(0xc9, 0x8a, 0x4b);
inline constexpr Color CHECKBOX_TICK = Color::bytes(0xec, 0xb8, 0x5e);
// The faint dark tints of the menu button while hovered and while held.
inline constexpr Color HAMBURGER_HOVER{0, 0, 0, 0.12f};
inline constexpr Color HAMBURGER_PRESSED{0, 0, 0, 0.22f};

// Transparent at rest, disabled and focused; faint dark tints when hovered and pressed.
void hamburger(Button &button);

// The 32 x 32 tick box, drawn once per state and tree and then shared there (its pixels are kept).
TextureRef checkbox_icon(Tree &tree, bool ticked);

} // namespace settings_control_style
