#pragma once
// The HUD's raven errand button: shown in the column under the arena's corner while an errand is open
// or its time ran out, with a red dot while it is open. Once a second it starts a due errand timer and
// saves the game when it did; a tap opens the errand window.

#include "ui/quest_button.h"

namespace errand_button {
extern const HudEntrySpec SPEC;
} // namespace errand_button

using ErrandButton = HudEntry<errand_button::SPEC>;
