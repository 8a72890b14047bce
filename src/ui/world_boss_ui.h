#pragma once
// The world boss screen's result; until it arrives only logged.
// It presents its own sheet after the host's result beat.

#include "base/json.h"

class MainScreen;

namespace world_boss_ui {
// A finished fight's result event, handed over whole.
void on_result(MainScreen &host, const Dict &payload);
} // namespace world_boss_ui
