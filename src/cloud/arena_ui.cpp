/*
 * Ignores its host and writes one info line instead.
 */
#include "cloud/arena_ui.h"

#include "base/log.h"

namespace arena_ui {

void show(MainScreen & /*host*/) {
    log_line::info("MORVANE_ONLINE", "arena_ui: the arena screen is not available yet");
}

} // namespace arena_ui
