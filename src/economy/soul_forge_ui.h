#pragma once
// The soul forge window: one row per soul weapon recipe in list order, with what the saved soul
// weapons hold for it (forged, in hand, or the blueprint still to earn) and its one action now:
// FORGE on the quote the row shows, EQUIP for a forged weapon not in hand. Each action toasts its
// answer and opens the window again.

class ScreenHost;

namespace soul_forge_ui {
inline constexpr const char *NAME = "SoulForgeWindow";
inline constexpr const char *TITLE = "SOUL FORGE";

void show(ScreenHost &host);
} // namespace soul_forge_ui
