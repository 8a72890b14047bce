#pragma once
// The arena's result, settled by the arena screen; until it arrives only logged.
// It presents its own sheet after the host's result beat.

#include "base/json.h"

class ScreenHost;
struct ArenaResultEvent;

namespace arena_ui {
// A finished fight's result event, handed over whole.
void on_result(ScreenHost &host, const ArenaResultEvent &result);
// Brings the HUD in step with an arena duel; no duel runs here yet, so it leaves the HUD alone.
void sync_hud(ScreenHost &host);
// Opens the arena screen; until it arrives only logged.
void show(ScreenHost &host);
} // namespace arena_ui
