/*
 * Logs one line on opening and leaves the host untouched.
 */
#include "cloud/guild_ui.h"

#include "base/log.h"

namespace guild_ui {

void show(MainScreen & /*host*/) {
    log_line::info("MORVANE_ONLINE", "guild_ui: the guild screen is not available yet");
}

} // namespace guild_ui
