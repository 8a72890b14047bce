#pragma once
// The gear page's category chrome: lights the category tab the page is on. The page builds its
// tabs alike and names the current one in the strip's "current" meta; the chrome dresses them once
// per build of the surface, so a build the material pass meets again keeps its look.

class Control;

namespace gear_category_chrome {
inline constexpr const char *TABS = "EquipmentCategoryTabs";
// Lights the current tab of the surface's category strip; nothing without a strip, and nothing the
// second time on the same strip.
void install(Control &surface);
} // namespace gear_category_chrome
