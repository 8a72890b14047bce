/*
 * Writes one info line to the log and leaves the host untouched.
 */
#include "cloud/world_boss_ui.h"

#include "base/log.h"

namespace world_boss_ui {

void show(MainScreen & /*host*/) {
    log_line::info("MORVANE_ONLINE", "world_boss_ui: the world boss screen is not available yet");
}

} // namespace world_boss_ui
