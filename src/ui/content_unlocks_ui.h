#pragma once
// The screen side of the feature gates: a refusal told to the player, and the announcement of
// features that have just opened (a help card for the first, a toast naming the others).

#include <string_view>

class ScreenHost;

namespace content_unlocks_ui {

// Whether the gate is open for the host's game; a closed one plays the error cue and toasts why.
bool check(ScreenHost &host, std::string_view id);
// Shows the gates opened since the last look; nothing when none opened.
void announce(ScreenHost &host);

} // namespace content_unlocks_ui
