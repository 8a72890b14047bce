/*
 * Feeds the HUD's guide button: `look` asks for the news dot while a quest reward is ready and
 * unclaimed, `show` opens the guide, and `SPEC` hands both to the shared HUD entry.
 */
#include "screens/quests/guide_button.h"

#include "game/game_state.h"
#include "ui/host_routes.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"

namespace guide_button {

HudEntryLook look(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return {};
    // The first match decides; rows that are not objects are passed over.
    for (const Value &row : game->quest_reward_rows())
        if (row.is_object() && json::flag(row.get_object(), "ready") &&
            !json::flag(row.get_object(), "claimed"))
            return {.news = true};
    return {};
}

void show(ScreenHost &host) {
    host.routes()._show_morvane_guide();
}

const HudEntrySpec SPEC{
    .name = "GuideButton",
    .icon = "assets/presentation/icons/guide_book.png",
    .caption = "Guide",
    .look = look,
    .show = show,
    .poll_at_start = true,
    .hides_unwanted = false,
};

} // namespace guide_button
