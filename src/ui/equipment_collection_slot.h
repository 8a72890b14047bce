#pragma once
// One slot of the equipment collection, named "Collection_" and the row's id: the gear screens
// build it from a collection row and redraw it from a newer row with `configure`, so a kept gear
// page catches up without a build.

#include "base/json.h"
#include "engine/widgets.h"

#include <string>

class EquipmentCollectionSlot : public Button {
public:
    static constexpr const char *PREFIX = "Collection_";

    explicit EquipmentCollectionSlot(const Dict &row, bool selected = false);

    // Redraws the slot from the row: its caption and whether it is the selected entry.
    virtual void configure(const Dict &row, bool selected);
    const Dict &row() const { return row_; }
    bool selected() const { return selected_; }
    int configured() const { return configured_; }

private:
    Dict row_;
    bool selected_ = false;
    int configured_ = 0;
};
