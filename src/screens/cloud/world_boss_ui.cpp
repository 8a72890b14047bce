#include "screens/cloud/world_boss_ui.h"

#include "base/log.h"
#include "combat/combat_events.h"

namespace world_boss_ui {

void on_result(ScreenHost & /*host*/, const WorldBossResultEvent & /*result*/) {
    // An attempt has no outcome of its own: its damage counts either way.
    log_line::info("WORLD_BOSS_RESULT", "lost");
}

void prefetch(ScreenHost & /*host*/) {}

void show(ScreenHost & /*host*/) {
    log_line::info("MORVANE_ONLINE", "world_boss_ui: the world boss screen is not available yet");
}

} // namespace world_boss_ui
