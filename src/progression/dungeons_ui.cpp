/*
 * Logs a request to open a dungeon's lobby, host unused.
 */
#include "progression/dungeons_ui.h"

#include "base/log.h"

namespace dungeons_ui {

void show(ScreenHost & /*host*/, std::string_view id) {
    log_line::info("DUNGEON_LOBBY", id);
}

} // namespace dungeons_ui
