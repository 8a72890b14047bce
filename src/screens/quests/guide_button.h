#pragma once
// The HUD's guide button: its tap opens the first-steps guide (MORVANE GUIDE), and its pulsing dot
// shows while a task reward is ready to claim. Polled on its first frame, then once a
// second.

#include "ui/quest_button.h"

namespace guide_button {
HudEntryLook look(ScreenHost &host);
void show(ScreenHost &host);
inline constexpr HudEntrySpec SPEC{
    .name = "GuideButton",
    .icon = "assets/presentation/icons/guide_book.png",
    .caption = "Guide",
    .look = look,
    .show = show,
    .poll_at_start = true,
    .hides_unwanted = false,
};
} // namespace guide_button

using GuideButton = HudEntry<guide_button::SPEC>;
