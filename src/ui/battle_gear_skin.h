#pragma once
// The battle gear skin: the palette of the battle page and the gear screens, flat framed boxes with
// fixed inner margins, and button roles that dress a button in all its state styles at once. The
// host uses `box` for its button styles and `button_role` for skill slots ("skill"), item buttons
// ("item", selected when equipped) and the top bar's settings button ("context").

#include "engine/font.h"
#include "engine/geometry.h"
#include "engine/style_box.h"
#include "engine/theme.h"
#include "engine/widgets.h"

#include <memory>
#include <string_view>

namespace battle_gear_skin {

// The palette.
inline constexpr Color INK = Color::bytes(0x29, 0x21, 0x1b);
inline constexpr Color PANEL = Color::bytes(0x39, 0x2e, 0x26);
inline constexpr Color EDGE = Color::bytes(0x6b, 0x56, 0x47);
inline constexpr Color TEXT = Color::bytes(0xde, 0xd8, 0xc2);
inline constexpr Color MUTED = Color::bytes(0xa9, 0xb8, 0xb4);
inline constexpr Color GOLD = Color::bytes(0xb9, 0xa2, 0x74);
inline constexpr Color BLOOD = Color::bytes(0xa8, 0x54, 0x54);
inline constexpr Color FOCUS = Color::bytes(0x6b, 0xab, 0xb4);
inline constexpr Color ACTIVE = Color::bytes(0x5b, 0x9b, 0x8c);

// Inner margins of every box, and what a styled button and the theme ask.
inline constexpr float PAD_X = 12, PAD_Y = 8;
inline constexpr float ROLE_MIN_HEIGHT = 96;
inline constexpr int THEME_FONT_SIZE = 26;
inline constexpr int THEME_SPACING = 8;

// A flat box: that fill, that border colour and width on all four sides, 12 by 8 inner margins.
std::shared_ptr<StyleBoxFlat> box(Color fill, Color border, float width = 1);

// Styles every state of `button` for `role` ("navigation" dark, every other role alike).
void button_role(Button &button, std::string_view role, bool selected = false);

// The theme of the battle page: `font` at 26 px, texts, panels, progress bars and box spacing.
Theme install(FontRef font);

} // namespace battle_gear_skin
