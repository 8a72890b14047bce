#pragma once
// The placeholder art of the boss skill warnings: the balloon's nine-slice body, its tail and the
// edge vignette, the warning glyph and the pip skull, an icon and a burst sheet (image and frame
// list) for every boss pattern of the content, the companion swing sheets per element and the
// knockback dust sheet. artgen calls `run` with the source data folder; tests call `write` on a
// scratch root. The colours are here so pixel probes can look for them.

#include "engine/geometry.h"

#include <string>
#include <string_view>
#include <vector>

namespace artgen_boss_fx {

inline constexpr const char *STAMP = "assets/presentation/boss_fx/.artgen";
inline constexpr const char *BOSSES = "bosses.json";
inline constexpr std::string_view ELEMENTS[] = {"fire", "earth", "water", "wind"};

inline constexpr Color BALLOON_FILL = Color::bytes(0x2a, 0x16, 0x13);
inline constexpr Color BALLOON_RIM = Color::bytes(0xd8, 0x36, 0x2c);
inline constexpr Color VIGNETTE = Color::bytes(0xc8, 0x1e, 0x14);
inline constexpr Color SKULL = Color::bytes(0xf0, 0xe6, 0xd2);
inline constexpr Color GLYPH = Color::bytes(0xf4, 0xc0, 0x30);
inline constexpr int BURST_CELL = 64;
inline constexpr int BURST_FRAMES = 5;
inline constexpr int DUST_CELL_W = 48;
inline constexpr int DUST_CELL_H = 32;
inline constexpr int DUST_FRAMES = 4;

// The pattern ids of a bosses document (only those that can name a file), in file order.
std::vector<std::string> pattern_ids(std::string_view bosses_text);

// Writes every piece under the packaged root for these patterns. "" on success, else what failed.
std::string write(const std::string &root, const std::vector<std::string> &patterns);

// artgen's part, with its stamp: reads the patterns from the source data folder. The exit status.
int run(const std::string &source, const std::string &root);

} // namespace artgen_boss_fx
