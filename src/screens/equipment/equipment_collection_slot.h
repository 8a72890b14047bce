#pragma once
// One slot of the equipment collection, named "Collection_" and the row's id: the gear screens
// build it from a collection row and redraw it from a newer row with `configure`, so a kept gear
// page catches up without a build. It shows the type's icon on its rarity's tone, the enhancement
// level, the copies towards the next combination and the equipped and unknown marks.

#include "base/json.h"
#include "engine/geometry.h"
#include "engine/widgets.h"

#include <string>
#include <string_view>

class ScreenHost;

class EquipmentCollectionSlot : public Button {
public:
    static constexpr const char *PREFIX = "Collection_";
    static constexpr float SIDE = 132;

    // `host` finds the icon pictures; without one the slot draws its tone alone.
    explicit EquipmentCollectionSlot(const Dict &row, bool selected = false, ScreenHost *host = nullptr);

    // Redraws the slot from the row: icon, tone, level, copies, marks and whether it is the selected
    // entry.
    virtual void configure(const Dict &row, bool selected);
    const Dict &row() const { return row_; }
    bool selected() const { return selected_; }
    int configured() const { return configured_; }

private:
    void make_parts();
    ScreenHost *host_ = nullptr;
    Dict row_;
    bool selected_ = false;
    int configured_ = 0;
    TextureRect *icon_ = nullptr;
    Label *level_ = nullptr, *copies_ = nullptr, *mark_ = nullptr;
};
