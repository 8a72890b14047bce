#pragma once
// The world hold: a screen that runs a fight or a story of its own over the battle page (the side
// modes' fights, the story battles) holds the main game's world while it runs. While any holder is
// alive the host's per-frame handler is off, so the main game is neither ticked nor sent snapshots,
// and a small keeper child still keeps the overlay layers on top every frame. The holds live on the
// host, so any module (the watchdog, the HUD gate) can ask whether the world is held without
// knowing the holder.

#include "engine/node.h"

#include <cstdint>
#include <map>

// What a host keeps for the world hold: its holders by identity, each a weak reference, and
// whether it has an overlay order to keep while its own loop is stopped.
class WorldHoldTable {
public:
    virtual ~WorldHoldTable() = default;
    std::map<uint64_t, NodeRef> world_holds;
    virtual bool offers_overlay_order() const { return false; }
    virtual void keep_overlay_order() {}
};

namespace world_hold {

inline constexpr const char *KEEPER = "OverlayOrderKeeper";

// Adds a hold for `owner` (one per owner) and stops the host's per-frame handler; with an overlay
// order to keep, it runs once at the end of the frame and the keeper is added. Nothing for a
// missing host or owner.
void hold(Node *host, const Node *owner);
// Removes `owner`'s hold; once no live holder is left the host's handler runs again, also for a
// missing owner.
void release(Node *host, const Node *owner);
// True when the host is present and at least one holder is alive.
bool held(const Node *host);
// Drops the holders that are gone (freed, out of the tree or about to be freed) from the host's
// table and answers it; a host without a table answers an empty one.
std::map<uint64_t, NodeRef> live(Node *host);
// Whether one holder counts: its node still exists, is in the tree and is not about to be freed.
bool alive(const NodeRef &holder);

} // namespace world_hold
