#pragma once
// The Seal Mantles screen. Until it arrives it shows the generic reward information of the
// mantles.

class ScreenHost;

namespace seal_mantles_ui {
inline constexpr const char *NAME = "SealMantlesWindow";
// Opens the screen on a tab (0: the collection).
void show(ScreenHost &host, int tab = 0);
} // namespace seal_mantles_ui
