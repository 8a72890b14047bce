#pragma once
// The shop page's open tab and sub-tab, kept for the app's run so a visit opens where the player
// left it.

#include <string>

class ScreenHost;
class VBoxContainer;

namespace shop_page {
inline constexpr const char *DEFAULT_TAB = "summon";
inline constexpr const char *DEFAULT_SUB = "equipment";
std::string &tab();
std::string &sub();
// Rewrites the page's clocks and countdowns in place (a page kept while its counters moved); the
// number of such refreshes this run.
void refresh_counters(ScreenHost &host, VBoxContainer &page);
int &counter_refreshes();
} // namespace shop_page
