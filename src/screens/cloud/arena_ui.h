#pragma once
// The arena's screen side that the battle page needs: the duel HUD's switch and the result of a
// duel. The arena window itself and its result sheet are not built yet: the result shows as a toast.

#include "base/json.h"

class ScreenHost;
struct ArenaResultEvent;

namespace arena_ui {
// A finished duel's result: a toast with the outcome and the change of points.
void on_result(ScreenHost &host, const ArenaResultEvent &result);
// The toast's text, translated in `host`'s language.
std::string result_text(ScreenHost &host, const Dict &result);
// On every HUD update: while a duel plays, the duel HUD is over the battle space and the stage
// plate, the gold readouts, the power-saving button and the feed of gains stand aside; after it,
// they return and the HUD goes.
void sync_hud(ScreenHost &host);
// Opens the arena screen; until it arrives only logged.
void show(ScreenHost &host);
} // namespace arena_ui
