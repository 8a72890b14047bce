#pragma once
// The shortage entry: a screen that finds the player short of something counts the shortfall and,
// when this very shortfall opens the matching shortage offer, shows that offer's popup at once. The
// equipment detail's Enhance asks it for "gear_short"; the diamond entry `shop_packs::need_diamonds`
// is the same with the diamond pouch.

#include <string>
#include <string_view>

class ScreenHost;

namespace need_offers {

// True when it opened the popup of `id` (the caller then shows nothing more); false without a
// character or such an offer, and whenever the shortfall did not open the offer just now.
bool open(ScreenHost &host, const std::string &id);

// The shared steps: counts one shortfall of `need` and answers whether the check that follows opened
// `id` now; when it did, `id` leaves the popup queue, the game is saved and the popup opens.
bool _short_of(ScreenHost &host, std::string_view need, const std::string &id);

} // namespace need_offers
