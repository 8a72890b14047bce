#pragma once
// The HUD's guide button: its tap opens the first-steps guide (MORVANE GUIDE), and its pulsing dot
// shows while a task reward is ready to claim. Polled on its first frame, then once a
// second.

#include "ui/quest_button.h"

namespace guide_button {
extern const HudEntrySpec SPEC;
} // namespace guide_button

using GuideButton = HudEntry<guide_button::SPEC>;
