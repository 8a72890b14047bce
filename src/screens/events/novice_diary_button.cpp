/*
 * Supplies the HUD entry for the diary: `SPEC` ties its name, icon and caption to `look`, which
 * answers the dot and the visibility, and to the diary window's `show`.
 */
#include "screens/events/novice_diary_button.h"

#include "events/novice_diary.h"
#include "game/game_state.h"
#include "screens/events/novice_diary_ui.h"
#include "ui/host_session.h"
#include "ui/screen_host.h"

namespace novice_diary_button {

HudEntryLook look(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game || game->state().empty())
        return {.news = false, .wanted = false};
    // A diary not started yet is started by its window, never by the button.
    if (!novice_diary::view(game->state()).empty())
        novice_diary::ensure(*game);
    // Both answers are read after `ensure`, so they describe the diary as that call left it.
    const bool wanted = !novice_diary::closed(*game);
    return {.news = novice_diary::any_ready(*game), .wanted = wanted};
}

const HudEntrySpec SPEC{
    .name = "NoviceDiaryButton",
    .icon = "assets/presentation/icons/novice_diary.png",
    .caption = "Diary",
    .look = look,
    .show = novice_diary_ui::show,
};

} // namespace novice_diary_button
