#include "screens/cloud/arena_ui.h"

#include "base/log.h"
#include "combat/combat_events.h"

namespace arena_ui {

void on_result(ScreenHost & /*host*/, const ArenaResultEvent &result) {
    log_line::info("ARENA_RESULT", result.success ? "won" : "lost");
}

void sync_hud(ScreenHost & /*host*/) {}

void show(ScreenHost & /*host*/) {
    log_line::info("MORVANE_ONLINE", "arena_ui: the arena screen is not available yet");
}

} // namespace arena_ui
