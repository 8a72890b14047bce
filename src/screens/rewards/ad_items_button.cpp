/*
 * Supplies the HUD entry's two callbacks: one works out the dot from the game's state at each
 * call, the other opens the "blessings" screen.
 */
#include "screens/rewards/ad_items_button.h"

#include "game/game_state.h"
#include "game/server_time.h"
#include "shop/ad_items.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"
#include "ui/screen_registry.h"

namespace ad_items_button {

namespace {

HudEntryLook look(ScreenHost &host) {
    const GameState *game = host.session().game();
    return {.news = game && _available(*game), .wanted = true};
}

void open(ScreenHost &host) {
    screen_registry::open(host, "blessings");
}

} // namespace

bool _available(const GameState &game) {
    const int64_t day = server_time::day(game);
    const double now = server_time::unix_now(game);
    // One item must pass both tests itself: an item with uses left but still running does not
    // count, nor does an idle one already at its daily limit.
    for (const ad_items::Item &item : ad_items::ITEMS)
        if (ad_items::used_today(game.state(), item.id, day) < ad_items::DAILY_LIMIT &&
            !ad_items::active(game.state(), item.id, now))
            return true;
    return false;
}

const HudEntrySpec SPEC{
    .name = "AdItemsButton",
    .icon = "assets/presentation/icons/ad_items/blessing_gold.png",
    .caption = "Scroll",
    .look = look,
    .show = open,
};

} // namespace ad_items_button
