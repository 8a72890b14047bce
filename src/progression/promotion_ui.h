#pragma once
// The promotion screens. Until the ceremony arrives, starting it is only logged.

#include <cstdint>

class ScreenHost;

namespace promotion_ui {
// Closes any window and plays the ceremony of promotion rank index `rank`.
void show_ceremony(ScreenHost &host, int64_t rank);
} // namespace promotion_ui
