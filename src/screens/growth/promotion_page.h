#pragma once
// The promotion page, the third tab of the hero page: the current rank with its emblem, name and
// attack and health multiplier; the entries to the seal mantles, the oath inscriptions and the memory
// tree, each behind its gate; and the ladder of every rank, earned, open for its trial or locked. A
// long ladder never stalls the page: the rows up to a few past the current rank are built at once,
// the rest a few per frame after it. Every rank has its own colour (`tint`), which the promotion
// windows use for rank names too.

#include "engine/geometry.h"

#include <array>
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

inline constexpr std::array<Color, 27> TINTS = {
    Color::bytes(0xb9, 0xb4, 0xab), Color::bytes(0xd0, 0x8a, 0x4e), Color::bytes(0x9a, 0xa3, 0xad),
    Color::bytes(0xd9, 0xdd, 0xe3), Color::bytes(0xf0, 0xc2, 0x4a), Color::bytes(0xa9, 0xc8, 0xff),
    Color::bytes(0x8f, 0xb2, 0x7a), Color::bytes(0xb4, 0x8c, 0xff), Color::bytes(0xcf, 0xd6, 0xdc),
    Color::bytes(0xc9, 0xe3, 0xe8), Color::bytes(0x8f, 0x9b, 0xd6), Color::bytes(0xff, 0x6a, 0x3d),
    Color::bytes(0xe7, 0xc0, 0x7a), Color::bytes(0xe2, 0x43, 0x4f), Color::bytes(0x8f, 0xdc, 0xff),
    Color::bytes(0xa5, 0x5c, 0xd6), Color::bytes(0x4f, 0x7d, 0xff), Color::bytes(0xf0, 0x9a, 0x5a),
    Color::bytes(0xff, 0xd3, 0x6b), Color::bytes(0xd9, 0xa4, 0x5a), Color::bytes(0xff, 0x8a, 0x3d),
    Color::bytes(0xff, 0x5a, 0x3a), Color::bytes(0xdf, 0xf2, 0xff), Color::bytes(0x8f, 0xd1, 0x6f),
    Color::bytes(0xff, 0xf0, 0x6a), Color::bytes(0xff, 0xe2, 0x8a), Color::bytes(0xff, 0x4d, 0x5e)};
// The colour of a rank; indexes past the table take its last colour, negative ones its first.
Color tint(int64_t rank_index);

// Adds the header, the entries and the rank ladder to `parent`.
void build(ScreenHost &host, Control &parent);
} // namespace promotion_page
