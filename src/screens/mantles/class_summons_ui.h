#pragma once
// The mantle summon window: the odds of the lowest grades, the pity bar towards the Grade 19 mantle,
// both wallets, the ×1 and ×10 buttons each funded by its own rule, and the receipt of the last
// summon. Every tap draws on the quote its button was built with; a refusal toasts and rebuilds the
// window, a success hands the mantles to the summon reveal, whose Done reopens the window. The window
// keeps nothing of its own: every build reads the game afresh. Opened by id ("class_summons") from
// the screen table.

#include "base/json.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ScreenHost;

namespace class_summons_ui {

inline constexpr const char *NAME = "ClassSummonModal";
inline constexpr const char *TITLE = "SUMMON MANTLE";
inline constexpr const char *HELP_PAGE = "class_summons";
inline constexpr const char *UNREADABLE = "The Mantle summon record cannot be read.";
inline constexpr const char *DIAMOND_ICON = "assets/presentation/ui/icons_px/currency_diamond.png";
inline constexpr const char *TICKET_ICON = "assets/presentation/icons/errands/class_ticket.png";
inline constexpr float RATE_TILE = 122, PRIZE_TILE = 64, RECEIPT_TILE = 80;
inline constexpr float DRAW_W = 280, DRAW_H = 96;

// Windows.
void show(ScreenHost &host);
// The reveal of the mantles a summon of `count` (1 or 10) drew, in draw order.
void results(ScreenHost &host, const std::vector<std::string> &ids, int64_t count);
// The help page with the odds of every grade under it; leaving it reopens the window (the help
// library sets its own way back).
void _help(ScreenHost &host);

// Rules of the window.
// Mantle Summon Tickets ("class_ticket") when the snapshot holds at least `count` of them, else
// "diamond".
std::string funding_for(const Dict &view, int64_t count);
// The rarity a mantle of `grade` is revealed at: three grades a step from Common, Immortal from 19.
std::string reveal_rarity(int64_t grade);
// The caption a quote's button shows instead of its price when the quote can never run; "" otherwise.
std::string blocked_text(std::string_view reason);

} // namespace class_summons_ui
