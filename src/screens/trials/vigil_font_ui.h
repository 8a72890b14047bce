#pragma once
// The Vigil Font window: the Lantern Oil held, the font's awakening with its requirement chips, its
// gauge and three veiled crystals to offer oil to, and one card per basin to pour oil into. The growth
// points card's "Font" entry and the Vigil Grove lobby's "VIGIL FONT" tool open it; every action
// rebuilds it from the saved state.

#include "base/json.h"

#include <cstdint>
#include <string>

class ContentDB;
class ScreenHost;

namespace vigil_font_ui {

inline constexpr const char *NAME = "VigilFontWindow";
inline constexpr const char *HELP_PAGE = "vigil_font";
inline constexpr const char *OIL_ICON = "assets/presentation/icons/lantern_oil.png";
inline constexpr const char *RULE_LINE = "Pick a crystal: its points fill the gauge.";

void show(ScreenHost &host);
// The font has earned Lantern Oil at least once: its entry stays open whatever its gate says.
bool ever_earned(const Dict &state);
// Oil was earned and an offering can be made now.
bool needs_attention(const ContentDB *db, const Dict &state);

// A basin's button caption: "SEALED" once the basins are retired, "POUR\n<price>" while open below
// the cap, "FULL" at it, "DEPTH <n>" while the Grove is not deep enough.
std::string _basin_caption(bool retired, bool open, bool full, int64_t price, int64_t unlock_depth);
// A requirement chip's count: what is held, never shown above the need.
std::string _need_text(int64_t held, int64_t need);

} // namespace vigil_font_ui
