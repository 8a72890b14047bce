#pragma once
// The promotion page, the third tab of the hero page: the current rank with its emblem, name and
// attack and health multiplier; the entries to the seal mantles, the oath inscriptions and the memory
// tree, each behind its gate; and the ladder of every rank, earned, open for its trial or locked. A
// long ladder never stalls the page: the rows up to a few past the current rank are built at once,
// the rest a few per frame after it. Every rank has its own colour (ui/rank_badge.h), which the
// promotion windows use for rank names too.

#include "engine/geometry.h"

#include <cstdint>
#include <string_view>

class Control;
class ScreenHost;

namespace promotion_page {
inline constexpr int SYNC_ROWS_AHEAD = 4;
inline constexpr int ROWS_PER_FRAME = 6;
inline constexpr const char *NAME = "PromotionPage";
inline constexpr const char *LADDER = "PromotionLadder";
inline constexpr const char *MEMORY_TREE_NEED = "Awakens with the third mantle form (12 stars).";
// The next rank's row sits this far below the top of the scroll area when it is brought into view.
inline constexpr float FOCUS_INSET = 4;

// Adds the header, the entries and the rank ladder to `parent`.
void build(ScreenHost &host, Control &parent);
} // namespace promotion_page
