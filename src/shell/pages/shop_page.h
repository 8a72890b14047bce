#pragma once
// The shop page, route 7: four tabs (Conjure, Packs, Wares, Keys) over what each sells. Conjure has
// the Arms and Relics sub-tabs beside the broker Cindra and her coffer; Packs and Keys are the pack
// screens' tabs; Wares holds the advert goods, the top-ups and the chest and frame rows. The open tab
// and sub-tab live in the screen's `shop` for the run of the app; a kept page only has its clocks
// rewritten (`refresh_counters`). The texts of the page that need no node are free functions here.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ScreenHost;
class VBoxContainer;

namespace shop_page {
inline constexpr const char *DEFAULT_TAB = "summon";
inline constexpr const char *DEFAULT_SUB = "equipment";
inline constexpr const char *DEFAULT_GIFT_TAB = "weapon";

// What one screen's shop remembers between visits.
struct State {
    std::string tab = DEFAULT_TAB;
    std::string sub = DEFAULT_SUB;
    // The coffer window's category.
    std::string gift_tab = DEFAULT_GIFT_TAB;
    // Refreshes of a kept page's counters on this screen.
    int counter_refreshes = 0;
};

inline constexpr std::string_view TABS[] = {"summon", "packs", "goods", "keys"};
inline constexpr std::string_view SUBS[] = {"equipment", "relic"};
inline constexpr double OPEN_EVENT_GAP_S = 300;
inline constexpr int FAVOURS_A_DAY = 3;

inline constexpr std::string_view BROKER_LINE = "My coffer refills every ten minutes, ashling.";
inline constexpr std::string_view NOT_AVAILABLE = "Not available yet.";
inline constexpr std::string_view REQUIRES_DIAMONDS = "Requires %d Diamonds.";
inline constexpr std::string_view FAVOURS_TODAY = "Favours today %d/%d";

// The tab and sub-tab captions ("Conjure", "Arms", …); an id without one shows itself with a
// capital first letter.
std::string caption(std::string_view id);
// The tab the page shows: one of `TABS`, the summon tab for any other value.
std::string shown_tab(const State &shop);
// The throttle key of the "shop_open" report and its sub-tab field ("none" off the summon tab).
std::string open_key(const State &shop);
std::string open_sub_tab(const State &shop);

// A wait as minutes and two-digit seconds ("9:05").
std::string wait_text(int64_t seconds);
// A favour button's caption, hint and blocked reason: `left` below 0 hides the daily count, `block`
// wins over the day's count and the wait.
std::string favour_caption(int64_t count, int64_t wait, int64_t left);
std::string favour_hint(int64_t count, int64_t left);
std::string favour_block(int64_t wait, int64_t left, std::string_view block);

// The coffer track's node text for a milestone at `need` draws over the levels starting at `starts`.
std::string _gift_level(const std::vector<int64_t> &starts, int64_t need);
// The coffer window's height for the larger of the two categories' row counts.
float gift_box_height(int64_t rows);

// Builds the page for the screen's tab and sub-tab into `page`.
void build(ScreenHost &host, VBoxContainer &page);
// Rewrites the page's clocks and countdowns in place (a page kept while its counters moved).
void refresh_counters(State &shop, ScreenHost &host, VBoxContainer &page);

// Windows other screens open directly.
void gift_box(ScreenHost &host, const std::string &message = "");
void _ad_popup(ScreenHost &host, const std::string &category);
void _frame_confirm(ScreenHost &host, const std::string &id);
} // namespace shop_page
