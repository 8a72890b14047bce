#pragma once
// The HUD's "Friends" button, folded into the More drawer: shown only while one of the FRIENDS
// window's offers is open (invites on for this account, or the share or community reward not yet
// claimed), asked on the first frame and then once a second, so a newly open offer brings it back
// within a second. A tap opens the FRIENDS window. The main screen makes it once at start-up,
// hidden; the gate gives it its cell by name and hides it under a window and the best-gear prompt.

#include "ui/quest_button.h"

class ScreenHost;

namespace community_button {

inline constexpr const char *NODE_NAME = "CommunityButton";
inline constexpr const char *ICON = "assets/presentation/ui/ui_v2/nav_ally.png";
inline constexpr const char *CAPTION = "Friends";

extern const HudEntrySpec SPEC;

// Whether any offer is open; false without a host or a game in play.
bool wanted(const ScreenHost *host);
// Adds the hidden button to the host once.
void setup(ScreenHost &host);

} // namespace community_button

using CommunityButton = HudEntry<community_button::SPEC>;
