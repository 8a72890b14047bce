#pragma once
// The reward sheet a claim opens: the "claimed" banner over the rows that were paid. Every window
// that pays out on a tap (a day of the calendar, a task, a mail, a pass tier) shows its rows this way.

#include "base/json.h"
#include "ui/reward_reveal.h"

#include <string>

namespace claim_reveal {

// `name` tags the sheet (it also names it in logs); `rewards` are the sheet's reward rows.
inline void show(ScreenHost &host, std::string name, List rewards) {
    ResultSheet sheet;
    sheet.outcome = "claimed";
    sheet.name = std::move(name);
    sheet.rewards = std::move(rewards);
    reward_reveal::present(host, std::move(sheet));
}

} // namespace claim_reveal
