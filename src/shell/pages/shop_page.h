#pragma once
// The shop page's open tab and sub-tab, kept for the app's run so a visit opens where the player
// left it.

#include <string>

namespace shop_page {
inline constexpr const char *DEFAULT_TAB = "summon";
inline constexpr const char *DEFAULT_SUB = "equipment";
std::string &tab();
std::string &sub();
} // namespace shop_page
