#pragma once
// Placeholder pictures of the rune catalogue, the bounty lodge and the shared lock badge: one rune
// stone per rune of the rune content at its `icon` path (the band's colour on a stone shaped by the
// band, carved with a mark of its own tier) and the Grave Salt heap at the content's salt icon; the
// lodge's timber backdrop; the pixel lock of the icon set. Drawn by artgen into the packaged root from
// the source data folder; the tests read the colours here to probe what was drawn.

#include "engine/geometry.h"
#include "engine/image.h"

#include <string>
#include <string_view>

namespace artgen_leftovers {

inline constexpr const char *RUNES = "progression/runes_v1.json";
inline constexpr const char *RUNE_DIR = "assets/progression/runes";
inline constexpr int RUNE_SIZE = 64;
// A point inside every band's stone and clear of every carving, in pixels of a rune picture.
inline constexpr int RUNE_PROBE_X = 32, RUNE_PROBE_Y = 55;

inline constexpr const char *LODGE_BACKDROP = "assets/presentation/system_backdrops/bounty_lodge.png";
inline constexpr int LODGE_W = 270, LODGE_H = 480;
inline constexpr Color LODGE_TIMBER = Color::bytes(0x5a, 0x3c, 0x24);

inline constexpr const char *LOCK_GLYPH = "assets/presentation/ui/icons_px/glyph_lock.png";
inline constexpr int LOCK_SIZE = 32;
inline constexpr Color LOCK_BODY = Color::bytes(0xd8, 0xc8, 0xa4);

// The stone of a rune whose band has the colour `band`: the fill a probe finds.
Color rune_stone(Color band);
// One rune's picture: the stone of `band` (its shape by the band's place in "low", "mid", "high",
// "legendary") carved with the mark of `tier` (1 to 31 give 31 different marks).
Image rune(std::string_view band, Color band_colour, int tier);

// Writes them all under the packaged root `root` from the data folder `source`; 0, or 1 after
// naming what failed on stderr.
int write(const std::string &source, const std::string &root);

} // namespace artgen_leftovers
