/*
 * Turns the gate rules of `content_unlocks` into feedback on the host's screen. `check` answers
 * for one gate and tells the player of a refusal, while `announce` reports gates that have newly
 * opened. Both work on the host's current game and end without a word when there is no game or it
 * has no data.
 */
#include "ui/content_unlocks_ui.h"

#include "base/format.h"
#include "engine/translation.h"
#include "engine/ui.h"
#include "game/game_state.h"
#include "growth/content_unlocks.h"
#include "ui/host_feedback.h"
#include "ui/host_session.h"
#include "ui/icon_help.h"
#include "ui/screen_host.h"

namespace content_unlocks_ui {

bool check(ScreenHost &host, std::string_view id) {
    const GameState *game = host.session().game();
    // With nothing to judge by, the gate counts as closed, without cue or toast.
    if (!game || !game->data())
        return false;
    if (content_unlocks::open(*game, id))
        return true;
    host.feedback().play_ui_cue("error");
    host.feedback()._toast_message(
        content_unlocks::message(content_unlocks::gates(*game->data()), id, game->data().get()));
    return false;
}

void announce(ScreenHost &host) {
    GameState *game = host.session().game();
    if (!game || game->state().empty() || !game->data())
        return;
    const content_unlocks::Gates &gates = content_unlocks::gates(*game->data());
    const std::vector<std::string> opened = content_unlocks::fresh(*game);
    if (opened.empty())
        return;
    const std::string &first = opened.front();
    icon_help::open(
        host, window_kit::Icon(),
        fill(translated(host, "New: %s"), {translated(host, content_unlocks::name(gates, first))}),
        fill(translated(host, "Find it here: %s"), {translated(host, content_unlocks::where(first))}));
    if (opened.size() < 2)
        return;
    std::string others;
    // Starts at 1 because the card already names the first: with A, B and C opened, the toast
    // lists "B, C".
    for (size_t i = 1; i < opened.size(); ++i)
        others += (i > 1 ? ", " : "") + translated(host, content_unlocks::name(gates, opened[i]));
    host.feedback()._toast_message(fill(translated(host, "Also opened: %s"), {others}));
}

} // namespace content_unlocks_ui
