#pragma once
// The skills page's element grid of skill tiles. The skills page builds it into its body and a
// page brought back from the page cache builds it again, so the tiles show what changed while it
// was away. For now there are no tiles yet, only the level chip they and the battle dock's slots
// share.

#include "engine/containers.h"
#include "engine/widgets.h"

#include <cstdint>
#include <memory>

class ScreenHost;

namespace skill_element_grid {

// "Lv.%d" at 16 px in the body font, centred, its pattern translated and filled again on every
// language change; the dense skills layout leaves it alone.
std::unique_ptr<Label> _level_badge(ScreenHost &host, int64_t level);

// The grid of `page`, built or brought up to date; none while the grid has no tiles to show.
Control *build(ScreenHost &host, VBoxContainer &page);

} // namespace skill_element_grid
