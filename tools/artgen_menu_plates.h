#pragma once
// The menu plates and the element glyphs: the six states of the compact button plate as nine-slices
// with 24-unit margins under assets/presentation/ui/, and one glyph per combat element in that
// element's colour at the element badge's picture paths. Drawn by artgen into the packaged root; the
// tests read the colours here to probe what the screens paint.

#include "engine/geometry.h"

#include <array>
#include <string>
#include <string_view>

class Image;

namespace artgen_menu_plates {

inline constexpr int PLATE_SIDE = 64;
inline constexpr int PLATE_MARGIN = 24;
// The face of each plate state (focus is a frame round an empty centre, drawn in its rim colour).
struct PlateLook {
    std::string_view path;
    Color rim, face;
};
inline constexpr std::array<PlateLook, 6> PLATES = {{
    {"assets/presentation/ui/button_normal.png", Color::bytes(0x2a, 0x26, 0x22),
     Color::bytes(0x5a, 0x52, 0x48)},
    {"assets/presentation/ui/button_selected.png", Color::bytes(0x5c, 0x30, 0x14),
     Color::bytes(0xb8, 0x6e, 0x2c)},
    {"assets/presentation/ui/button_hover.png", Color::bytes(0x34, 0x30, 0x2a),
     Color::bytes(0x78, 0x6e, 0x60)},
    {"assets/presentation/ui/button_pressed.png", Color::bytes(0x1c, 0x1a, 0x18),
     Color::bytes(0x3a, 0x34, 0x2e)},
    {"assets/presentation/ui/button_disabled.png", Color::bytes(0x30, 0x30, 0x32),
     Color::bytes(0x48, 0x48, 0x4c)},
    {"assets/presentation/ui/button_focus.png", Color::bytes(0xec, 0xb8, 0x5e), Color(0, 0, 0, 0)},
}};

inline constexpr int GLYPH_SIDE = 32;
struct ElementGlyph {
    std::string_view element, path;
    Color color;
};
inline constexpr std::array<ElementGlyph, 4> GLYPHS = {{
    {"water", "assets/presentation/icons/skill_01_ice.png", Color::bytes(0x28, 0x45, 0xd6)},
    {"fire", "assets/presentation/icons/skill_01.png", Color::bytes(0xd6, 0x28, 0x28)},
    {"earth", "assets/presentation/icons/skill_12.png", Color::bytes(0xd6, 0xa8, 0x28)},
    {"wind", "assets/presentation/icons/catalogue/skill_04.png", Color::bytes(0x00, 0xd9, 0xd9)},
}};

// The picture of one path above (empty for any other).
Image draw(std::string_view path);
// Writes them all under the packaged root, with a stamp in assets/presentation/ui/; 0, or 1 after
// naming what failed on stderr.
int write(const std::string &root);

} // namespace artgen_menu_plates
