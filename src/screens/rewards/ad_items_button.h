#pragma once
// The HUD's "Scroll" button: always reachable, it opens the AD ITEMS window; its red dot is lit while
// a blessing can still be started today and is not running, polled once a second.

#include "ui/quest_button.h"

class GameState;

namespace ad_items_button {
extern const HudEntrySpec SPEC;
// Some blessing has uses left today and is not running.
bool _available(const GameState &game);
} // namespace ad_items_button

using AdItemsButton = HudEntry<ad_items_button::SPEC>;
