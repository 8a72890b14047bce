/*
 * Turns the gate table's answers into feedback on the screen. A refused feature gets an error cue
 * and a toast with the reason, while newly opened gates get a help popup for the first and a
 * single toast for the others.
 */
#include "progression/content_unlocks_ui.h"

#include "base/format.h"
#include "engine/translation.h"
#include "engine/ui.h"
#include "game/game_state.h"
#include "progression/content_unlocks.h"
#include "ui/icon_help.h"
#include "ui/screen_host.h"

namespace content_unlocks_ui {

bool check(ScreenHost &host, std::string_view id) {
    if (!host.game() || !host.services().pack)
        return false;
    if (content_unlocks::open(*host.services().pack, host.game()->state(), id))
        return true;
    host.play_ui_cue("error");
    host._toast_message(content_unlocks::message(*host.services().pack, id, host.db()));
    return false;
}

void announce(ScreenHost &host) {
    if (!host.game() || host.game()->state().empty() || !host.services().pack)
        return;
    FileSystem &pack = *host.services().pack;
    // Asking also marks these gates seen in the saved state, so the list has to be shown now: a
    // second call would not return them.
    const std::vector<std::string> opened = content_unlocks::fresh(pack, host.game()->state().edit());
    if (opened.empty())
        return;
    const std::string &first = opened.front();
    icon_help::open(
        host, window_kit::Icon(),
        fill(translated(host, "New: %s"), {translated(host, content_unlocks::name(pack, first))}),
        fill(translated(host, "Find it here: %s"), {translated(host, content_unlocks::where(first))}));
    if (opened.size() < 2)
        return;
    // With A, B and C opened, A had the popup and this toast lists "B, C".
    std::string others;
    for (size_t i = 1; i < opened.size(); ++i)
        others += (i > 1 ? ", " : "") + translated(host, content_unlocks::name(pack, opened[i]));
    host._toast_message(fill(translated(host, "Also opened: %s"), {others}));
}

} // namespace content_unlocks_ui
