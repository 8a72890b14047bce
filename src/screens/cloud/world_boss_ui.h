#pragma once
// The world boss screen's result; until it arrives only logged.
// It presents its own sheet after the host's result beat.

#include "base/json.h"

class ScreenHost;
struct WorldBossResultEvent;

namespace world_boss_ui {
// A finished fight's result event, handed over whole.
void on_result(ScreenHost &host, const WorldBossResultEvent &result);
// Starts loading this week's boss art in the background, once per picture, so the screen opens at
// once; nothing during the start-up warm-up. No boss art ships until the world boss does.
void prefetch(ScreenHost &host);
// Opens the world boss screen; until it arrives only logged.
void show(ScreenHost &host);
} // namespace world_boss_ui
