#pragma once
// The HUD's "Away" button: shows, with its dot, while offline earnings wait to be taken, and opens the
// offline earnings window. It looks twice a second, so it goes within half a second of the claim.

#include "ui/quest_button.h"

namespace offline_reward_button {
extern const HudEntrySpec SPEC;
} // namespace offline_reward_button

using OfflineRewardButton = HudEntry<offline_reward_button::SPEC>;
