#pragma once
// The reward sheet of a mail claim: one row per paid mail with the art of its reward. The mailbox
// window and the rewards hub both claim mail and show what it paid this way.

#include "base/json.h"

#include <functional>
#include <string>
#include <vector>

class ScreenHost;

namespace mail_reveal {

// The art of a mail's reward: the diamond or Hollow Jade icon for those wallets without an item,
// else the reward applier's icon of the row, the diamond icon when that is not packaged.
std::string icon_path(ScreenHost &host, const Dict &mail);
// The "claimed" sheet `name` over the paid mails, in the order given.
void show(ScreenHost &host, const std::vector<Dict> &paid, const std::string &name);
// Claims every claimable mail with its cue, runs `reopen` whatever the result, and only when the claim
// paid and saved shows the sheet `name`; a refusal reaches the player as the result's own toast.
void claim_all(ScreenHost &host, const std::string &name, const std::function<void(ScreenHost &)> &reopen);

} // namespace mail_reveal
