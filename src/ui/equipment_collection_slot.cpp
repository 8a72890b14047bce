/*
 * Dresses a toggle button from a collection row, with the constructor and later refreshes sharing
 * `configure`.
 */
#include "ui/equipment_collection_slot.h"

EquipmentCollectionSlot::EquipmentCollectionSlot(const Dict &row, bool selected)
    : Button(PREFIX + json::text(row, "id")) {
    configure(row, selected);
    // The constructor's own pass is not counted, only later redraws.
    configured_ = 0;
}

void EquipmentCollectionSlot::configure(const Dict &row, bool selected) {
    row_ = row;
    selected_ = selected;
    set_text(json::text(row, "name", json::text(row, "id")));
    set_toggle_mode(true);
    set_pressed_no_signal(selected);
    ++configured_;
}
