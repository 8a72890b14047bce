#pragma once
// The skills page's element grid of skill tiles. For now only the level chip the tiles and the
// battle dock's slots share.

#include "engine/widgets.h"

#include <cstdint>
#include <memory>

class ScreenHost;

namespace skill_element_grid {

// "Lv.%d" at 16 px in the body font, centred, its pattern translated and filled again on every
// language change; the dense skills layout leaves it alone.
std::unique_ptr<Label> _level_badge(ScreenHost &host, int64_t level);

} // namespace skill_element_grid
