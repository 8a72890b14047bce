#pragma once
// The shop page: its open tab and sub-tab, kept by the screen that shows it so a visit opens where
// the player left it.

#include <string>

class ScreenHost;
class VBoxContainer;

namespace shop_page {
inline constexpr const char *DEFAULT_TAB = "summon";
inline constexpr const char *DEFAULT_SUB = "equipment";

// What one screen's shop remembers between visits.
struct State {
    std::string tab = DEFAULT_TAB;
    std::string sub = DEFAULT_SUB;
    // Refreshes of a kept page's counters on this screen.
    int counter_refreshes = 0;
};

// The tab the page shows: "keys" for the Ember Key shop, the packs for any other tab (the other
// tabs are not built yet).
std::string shown_tab(const State &shop);

// Rewrites the page's clocks and countdowns in place (a page kept while its counters moved).
void refresh_counters(State &shop, ScreenHost &host, VBoxContainer &page);
} // namespace shop_page
