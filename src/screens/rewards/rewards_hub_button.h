#pragma once
// The HUD's "Prizes" button: opens the rewards hub and lights its red dot while the hub has any row,
// polled on its first frame and then once a second. It takes its cell in the HUD drawer by name.

#include "ui/quest_button.h"

namespace rewards_hub_button {
extern const HudEntrySpec SPEC;
} // namespace rewards_hub_button

using RewardsHubButton = HudEntry<rewards_hub_button::SPEC>;
