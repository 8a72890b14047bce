#pragma once
// The header adapter of the talisman window: once on the window's overlay it dresses the window's
// buttons in the relic menu plates, keeps the summon wallet's label as wide as its text but never
// wider than the header leaves it, and stretches the milestones button across its row. It refreshes
// after the header or the screen changes size, at the end of that frame, never every frame.

#include "base/signal.h"
#include "engine/node.h"

class Control;

namespace equipment_summon_chrome {

inline constexpr const char *NAME = "EquipmentSummonChrome";
inline constexpr const char *WALLET = "EconomyDiamondWallet";
inline constexpr const char *MILESTONE_PREFIX = "SummonMilestones_";

// The wallet label's width: its natural width, held within the room the header leaves (at least 1).
float wallet_width(float natural, float room, float separation, float glyph);

class ChromeAdapter : public Node {
public:
    ChromeAdapter() : Node(NAME) {}
    void refresh();
    int refreshes() const { return refreshes_; }

protected:
    void notification(Notice n) override;

private:
    void queue_refresh();
    bool queued_ = false, refreshing_ = false;
    int refreshes_ = 0;
    ScopedConnection overlay_resize_, header_resize_;
};

// Adds the adapter to `overlay` once; a second call on the same overlay does nothing.
void install(Control &overlay);

} // namespace equipment_summon_chrome
