#pragma once
// The Vigil Font window: for now the factors the font's rows put on attack and health, under its
// title. The growth points card's "Font" entry opens it.

#include "base/json.h"

class ScreenHost;

namespace vigil_font_ui {

inline constexpr const char *NAME = "VigilFontWindow";

void show(ScreenHost &host);
// The font has earned Lantern Oil at least once: its entry stays open whatever its gate says.
bool ever_earned(const Dict &state);
// Its awakening can be taken now.
bool needs_attention(const Dict &state);

} // namespace vigil_font_ui
