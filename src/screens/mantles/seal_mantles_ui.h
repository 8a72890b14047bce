#pragma once
// The Seal Mantles screen. Until the mantle collection arrives it shows the awakening steps taken and
// the way on to the memory tree.

class ScreenHost;

namespace seal_mantles_ui {
inline constexpr const char *NAME = "SealMantlesWindow";
inline constexpr const char *TITLE = "SEAL MANTLES";
// Opens the screen on a tab (0: the collection).
void show(ScreenHost &host, int tab = 0);
} // namespace seal_mantles_ui
