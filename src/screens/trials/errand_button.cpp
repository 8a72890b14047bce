/*
 * Works out, whenever the HUD asks, whether the errand entry is shown and dotted, and bundles that
 * check with the function that opens the errand window.
 */
#include "screens/trials/errand_button.h"

#include "game/game_state.h"
#include "screens/trials/raven_errands_ui.h"
#include "trials/raven_errands.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"

namespace errand_button {

HudEntryLook look(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game)
        return {.news = false, .wanted = false};
    if (raven_errands::refresh(*game))
        game->save_game();
    // Read after the refresh, so a timer started just now counts. `Active` sets both flags;
    // `Expired` keeps the button without its dot.
    const raven_errands::Status s =
        raven_errands::status(raven_errands::doc(*game), game->state(), raven_errands::now(*game));
    return {.news = s == raven_errands::Status::Active,
            .wanted = s == raven_errands::Status::Active || s == raven_errands::Status::Expired};
}

const HudEntrySpec SPEC{
    .name = "ErrandButton",
    .icon = "assets/presentation/icons/errands/raven.png",
    .caption = "Errand",
    .look = look,
    .show = raven_errands_ui::show,
    .poll_at_start = true,
};

} // namespace errand_button
