#pragma once
// The plate skin of buttons: plates of a variant ("iron" dark, "warm", "ember" red, "bronze") in
// each button state, their caption colours and the active-tab mark. Where the packaged root holds
// the plate pictures (`available`), a plate is its variant's picture as a nine-slice; a variant
// without its picture, and every caller that gives no packaged root, gets the drawn plate.

#include "engine/font.h"
#include "engine/style_box.h"
#include "engine/widgets.h"

#include <array>
#include <string_view>

class ResourceCache;

namespace button_skin_v2 {

// The states a plate is made for.
inline constexpr std::array<std::string_view, 6> STATES = {"normal",        "hover",    "pressed",
                                                           "hover_pressed", "disabled", "focus"};

// Caption colours of a plain, a primary and a blocked control, and their outline.
inline constexpr Color TEXT = Color::bytes(0xf4, 0xe9, 0xd0);
inline constexpr Color TEXT_PRIMARY = Color::bytes(0xff, 0xf4, 0xdc);
inline constexpr Color TEXT_DISABLED = Color::bytes(0xac, 0xa3, 0x95);
inline constexpr Color TEXT_HOVER = WHITE;
inline constexpr Color TEXT_PRESSED = Color::bytes(0xff, 0xe2, 0xa8);
inline constexpr Color OUTLINE = Color::bytes(0x14, 0x0d, 0x09);
inline constexpr int OUTLINE_SIZE = 3;
inline constexpr float SHADOW_DROP = 2;

// The focus frame and the active-tab mark.
inline constexpr Color BRONZE = Color::bytes(0xc9, 0x8a, 0x4b);
inline constexpr std::string_view ACTIVE_TAB_MARK = "ActiveTabMark";

// The drawn plates: a 2 px edge, radius 6; pressed sits 2 px lower and darker.
inline constexpr float PLATE_EDGE = 2;
inline constexpr float PLATE_RADIUS = 6;
inline constexpr float PRESS_DROP = 2;
inline constexpr float PAD_X = 14, PAD_Y = 8; // content margins at scale 1

// The plate picture whose presence makes the textured skin available, and each variant's beside it.
inline constexpr std::string_view PLATE_ART = "assets/presentation/ui/ui_v2/button_iron.png";
inline constexpr std::string_view PLATE_ART_OF = "assets/presentation/ui/ui_v2/button_%s.png";
// The slices of a plate picture, in texels.
inline constexpr float PLATE_SLICE = 12;

// Whether the textured plates are packaged in the root `files` reads.
bool available(ResourceCache *files);

// The plate of a variant in a state at a scale. With `files` holding the textured skin and the
// variant's picture: that picture as a nine-slice, tinted per state as the drawn plates are shaded,
// kept by `files`. Otherwise the drawn plate, one shared plate per variant and state at scale 1. An
// unknown variant takes "iron", an unknown state "normal"; a scale at or below 0 (or not finite)
// counts as 1.
StyleBoxRef box(std::string_view variant, std::string_view state, float scale = 1,
                ResourceCache *files = nullptr);

// Dresses the button in the variant's plates of `files` and its colours; nothing while the art is
// missing. The captions take the bold kit face of `near`'s tree (see `text_colors`).
void apply(const Node &near, Button &button, ResourceCache *files, std::string_view variant = "iron",
           int font_size = 0);
// The same with the drawn plates, art or not: the kit's own buttons look like plates either way.
void plate(const Node &near, Button &button, std::string_view variant = "iron", int font_size = 0);

// The variant's caption colours on a button ("ember" primary, the others plain), its outline and
// drop shadow, in the bold cut of the kit face of `near`'s tree when it has one.
void text_colors(const Node &near, Button &button, std::string_view variant = "iron");

// The plate caption look on a label: the colour, the dark outline, the drop shadow and the bold kit
// face of `near`'s tree.
void caption(const Node &near, Label &label, Color color = TEXT);

// The bold cut of a face (the synthetic bold of `BOLD_WEIGHT`), or none without a face.
inline constexpr float BOLD_WEIGHT = 0.55f;
FontRef bold_font(const FontRef &face);

// A copy of a panel style with the kit's thin frame: a 1 px edge on a flat box, slices of at most
// `THIN_SLICE` texels on a picture, and content margins of `THIN_PAD` by `THIN_PAD_Y`.
inline constexpr float THIN_EDGE = 1, THIN_SLICE = 6, THIN_PAD = 8, THIN_PAD_Y = 6;
StyleBoxRef thin_box(const StyleBoxRef &style);

// Adds (`on`) or removes the "ActiveTabMark" bar along the bottom of a tab button; at most one.
void mark_active(Control &control, bool on);

} // namespace button_skin_v2
