#pragma once
// The HUD's novice diary button "Diary", folded into the More drawer: a tap opens the diary window.
// Once a second it moves a started diary on to its next tier when one is due and lights its red dot
// while something waits to be claimed or the diary has not been opened yet (the drawer button reads
// the dot). Hidden while the diary is closed.

#include "ui/quest_button.h"

namespace novice_diary_button {
extern const HudEntrySpec SPEC;
} // namespace novice_diary_button

using NoviceDiaryButton = HudEntry<novice_diary_button::SPEC>;
