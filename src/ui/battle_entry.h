#pragma once
// The answer of a fight entered from a window (a dungeon, a hunt, the drill yard): the window closes
// and the answer's message is toasted; an accepted entry then runs the caller's step and goes to the
// battle page.

#include "base/json.h"
#include "ui/host_feedback.h"
#include "ui/host_modals.h"
#include "ui/host_routes.h"
#include "ui/screen_host.h"

#include <functional>

namespace battle_entry {

// `on_enter`, when set, runs after an accepted entry and before the battle page opens.
inline void answered(ScreenHost &host, const Dict &result, const std::function<void()> &on_enter = {}) {
    host.modals()._close_modal();
    host.feedback()._toast_message(json::text(result, "message"));
    if (!json::flag(result, "ok"))
        return;
    if (on_enter)
        on_enter();
    host.routes()._navigate(HostRoutes::ROUTE_BATTLE);
}

} // namespace battle_entry
