#pragma once
// The window kit: what the game's modal windows are built from. So far its number texts, which
// every window row, chip and stat line writes its amounts with.

#include <cstdint>
#include <string>

namespace window_kit {

// From a magnitude of 1,000,000 the short form; a whole value grouped by thousands; any other
// value with at most two decimals, trailing zeros dropped. Not finite: the short form's "∞".
std::string fmt_num(double v);
// A percentage: from 10,000 the short form; from 100 the grouped whole part; from 1 at most two
// decimals; 0 as "0"; below 1 at most four decimals, "<0.0001" for a positive value that would
// show as 0; then "%". With `sign`, a positive value gets a "+" in front.
std::string fmt_pct(double v, bool sign = false);
// The digits of `n` with a comma before every group of three from the right, "-" in front of a
// negative.
std::string _grouped(int64_t n);

} // namespace window_kit

#include <array>
#include <string_view>

namespace window_kit {

// Titles of the windows dressed as full system screens.
inline constexpr std::array<std::string_view, 19> SYSTEM_SCREEN_TITLES = {"MORVANE FIRMAMENT",
                                                                          "ENGRAVING",
                                                                          "HERO'S LEGACY",
                                                                          "MANTLE",
                                                                          "MASTERY",
                                                                          "MEMORY TREE",
                                                                          "OATH INSCRIPTIONS",
                                                                          "RELICS",
                                                                          "RUNES",
                                                                          "SKILL REFINEMENT GROUNDS",
                                                                          "SKILL STONES",
                                                                          "SOUL FORGE",
                                                                          "SPIRITS",
                                                                          "SPIRIT EVOLUTION",
                                                                          "UMBRAL ORB",
                                                                          "VIGIL FONT",
                                                                          "WRAITHKIN",
                                                                          "WYRMBLOOD",
                                                                          "CHARACTER STATUS"};
// The side of a system screen's close button.
inline constexpr double SYSTEM_CLOSE_SIDE = 80.0;
// A title of the list, alone or followed by a blank and more words.
bool is_system_screen_title(std::string_view title);

} // namespace window_kit
