#pragma once
// The skill card summon: the SKILL CARDS window with its fixed rates and the ×1 and ×11 draws (tickets
// when they cover the draw, else Diamonds), the card reveal with its repeats of 1, 11 and 33, and the
// CARD ODDS window listing every rarity's chance and every skill in it. A refused draw reopens the
// window with its reason; every draw presents the revision of the quote its button showed. Opened by
// id ("skill_summons", "skill_card_odds") from the screen table, as the shop's card section does.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ScreenHost;

namespace skill_summons_ui {

inline constexpr const char *NAME = "SkillCardSummons";
inline constexpr const char *TITLE = "SKILL CARDS";
inline constexpr const char *ODDS_NAME = "SkillCardOddsWindow";
inline constexpr const char *ODDS_TITLE = "CARD ODDS";
inline constexpr const char *TICKET_ICON = "assets/presentation/icons/errands/skill_ticket.png";
inline constexpr const char *DIAMOND_ICON = "assets/presentation/ui/icons_px/currency_diamond.png";
// The rates the window shows, Common to Mythic: fixed texts, never read from a quote.
inline constexpr std::array<std::string_view, 6> RATES = {"40%", "30%", "20%", "8%", "1%", "1%"};

// Windows.
void show_page(ScreenHost &host, const std::string &message = "");
void show_results(ScreenHost &host, const std::vector<std::string> &ids);
void details(ScreenHost &host);
// Leaves the summon: closes the window and shows the page under it again.
void done(ScreenHost &host);

// The chance of one skill of a rarity whose chance is `percent` among `pool` skills (at least 1).
double cell_chance(double percent, int64_t pool);

} // namespace skill_summons_ui
