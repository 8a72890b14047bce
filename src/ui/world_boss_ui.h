#pragma once
// The world boss screen's result; until it arrives only logged.
// It presents its own sheet after the host's result beat.

#include "base/json.h"

class ScreenHost;
struct WorldBossResultEvent;

namespace world_boss_ui {
// A finished fight's result event, handed over whole.
void on_result(ScreenHost &host, const WorldBossResultEvent &result);
// Opens the world boss screen; until it arrives only logged.
void show(ScreenHost &host);
} // namespace world_boss_ui
