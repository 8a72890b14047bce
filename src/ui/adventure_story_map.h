#pragma once
// The adventure story map: the full-screen adventure map opened over the host from the dock's Map
// button. It registers itself on the host under `HOST_MARK` while open. Until the map's board
// arrives it shows one entry per unlocked dungeon, each opening that dungeon's lobby; a run entered
// from the lobby closes the map.

#include "engine/control.h"

class ScreenHost;

class AdventureStoryMap : public Control {
public:
    static constexpr const char *HOST_MARK = "sealed_mine_ui";
    // Below the host's windows, so a lobby opened from the map covers it.
    static constexpr int Z = 50;
    static constexpr int ROUTE = 8;

    AdventureStoryMap() : Control("AdventureMapPrototype") {}

    // Closes the open window and opens the map on the host; answers the map, or null when none
    // opened.
    static AdventureStoryMap *open(ScreenHost &host);
    // Leaves the host: kept detached for the next opening when it can, else freed; either way it
    // unregisters.
    void leave();
    // True when the map has handled an application event (pause, resume, back, close) itself; the
    // map has no fight or story of its own yet, so the host handles them all.
    bool handle_notification(Notice notice);

protected:
    // Leaving the Map route leaves the map.
    void process(double dt) override;

private:
    ScreenHost *host_ = nullptr;
};
