/*
 * Closes the docked chat panel by queueing it for freeing, at most once.
 */
#include "ui/chat_panel.h"

#include "ui/screen_host.h"

namespace chat_panel {

void close_panel(ScreenHost &host) {
    if (Node *panel = host.find_child(PANEL_NAME); panel && !panel->queued_for_freeing())
        panel->queue_free();
}

} // namespace chat_panel
