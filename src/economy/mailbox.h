#pragma once
// The mailbox: rewards waiting for the player to claim them. For now sending, which the stage
// milestones use, and the saved-state check; claiming and its screens come later.

#include "base/json.h"
#include "base/save_check.h"
#include "game/features.h"

#include <string_view>

namespace mailbox {

inline constexpr std::string_view KEY = "mailbox";

// Appends one mail for the reward row {type, amount, item, grade} to the saved mailbox (created when
// absent). Mails with positive `hours` expire `hours` after `now` (Unix seconds); others are kept.
void send_reward(Dict &state, std::string_view title, const Dict &reward, double hours = 0.0,
                 const Dict &titles = {}, double now = 0.0);

// True without the sub-state; otherwise its rules (for now: it must be a record). Only reads.
bool valid(const Dict &state, SaveCheck &check);
// Its saved sub-state, for the feature list.
inline constexpr SavedFeature SAVED{KEY, valid};
} // namespace mailbox
