#pragma once
// The adventure story map: the adventure map (ui/adventure_map.h) as the host opens it from the
// dock's Map button. It registers itself on the host under `HOST_MARK` while open and is parked
// rather than freed when the player leaves the route. Besides the base map it keeps the sealed
// mine's door in the corner.

#include "ui/adventure_map.h"

#include <string>

class ScreenHost;

class AdventureStoryMap : public AdventureMap {
public:
    static constexpr const char *HOST_MARK = "sealed_mine_ui";
    // Where the host keeps the map while it is parked.
    static constexpr const char *PARKED_MARK = "adventure_map_parked";
    static constexpr int ROUTE = 8;

    AdventureStoryMap() = default;

    // Closes the open window and opens the map on the host, putting back the parked one when what
    // it shows is unchanged; answers the map, or null when none opened.
    static AdventureStoryMap *open(ScreenHost &host);
    // Leaves the host: parked for the next opening when it can, else freed; either way it
    // unregisters.
    void leave() override;
    // Hidden on the host and kept under `PARKED_MARK`, replacing any map parked before; false when
    // it cannot be parked (no host, not the host's own child, already going).
    bool park();
    // Gone for good: a run entered from the map plays on the battle page and the map is built
    // afresh next time.
    void close() override;
    bool parked() const { return parked_; }
    // True when the map has handled an application event (pause, resume, back, close): an open
    // sealed mine hears it first; the host handles the rest.
    bool handle_notification(Notice notice);

protected:
    // Leaving the Map route leaves the map.
    void process(double dt) override;
    void add_doors() override;

private:
    // What the map shows, to tell on reopening whether it must be built again.
    static std::string view_signature(ScreenHost &host);
    // The parked map of the host put back, or null (one that shows something stale is freed).
    static AdventureStoryMap *reattach(ScreenHost &host);

    std::string built_sig_;
    bool parked_ = false;
};
