#include "ui/defeat_panel.h"

#include "shell/main_screen.h"

void defeat_panel::prebuild(MainScreen & /*host*/) {}

void defeat_panel::free_cache(MainScreen &host) {
    auto it = host.host_marks.find(CACHE_MARK);
    if (it == host.host_marks.end())
        return;
    Node *panel = it->second.get();
    host.host_marks.erase(it);
    // A panel outside the tree belongs to whoever detached it.
    if (panel && panel->parent())
        panel->parent()->remove_child(panel).reset();
}
