#pragma once
// The spirit summon window: pulls of 1 and 11 for Diamonds, the bonus bar towards the Legendary bonus
// spirit, the free advert pull of the day and the latest results; its reveal repeats 1, 11 and 33
// (33 only while the Diamonds cover it) and its odds window shows the five grades. A pull that brings
// a rare spirit notes the moment for the review prompt. Opened by the spirits window's "SUMMON
// SPIRIT" and by id ("spirit_summon") from the screen table; leaving it opens the spirits window.

#include "base/json.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class ScreenHost;

namespace spirit_summon_ui {

inline constexpr const char *NAME = "SpiritSummon";
inline constexpr const char *TITLE = "SUMMON SPIRIT";
inline constexpr const char *ODDS_NAME = "SpiritOdds";
inline constexpr const char *ODDS_TITLE = "PROBABILITIES";
inline constexpr const char *PLACEMENT = "spirit_summon";
inline constexpr const char *AD_FAMILY = "spirit";
inline constexpr const char *DIAMOND_ICON = "assets/presentation/ui/icons_px/currency_diamond.png";
inline constexpr const char *ODDS_FALLBACK_ICON = "assets/presentation/icons/vigil_font.png";
inline constexpr const char *ODDS_SPIRIT = "lantern_cindermoth";
inline constexpr const char *SCENE = "assets/presentation/fx/summon_reveal_v1/halo.png";
inline constexpr std::array<std::string_view, 5> GRADE_NAMES = {"Common", "Great", "Rare", "Epic",
                                                                "Legendary"};
inline constexpr std::array<uint32_t, 5> GRADE_COLORS = {0xc8c8c8, 0x6cd36c, 0x5aa0f0, 0xb070f0, 0xf0a03a};

// Windows. `last` holds the draw records a summon gave, shown as the latest results.
void show(ScreenHost &host);
void show(ScreenHost &host, const List &last);
void reveal(ScreenHost &host, const List &got);
void odds(ScreenHost &host);

// The name of a grade, held to 1..5.
std::string_view grade_name(int64_t grade);

} // namespace spirit_summon_ui
