/*
 * Starts hidden and ignoring the mouse; setup then applies the compile-time ENABLED switch.
 */
#include "ui/passive_slots.h"

PassiveSlots::PassiveSlots(std::string name) : Control(std::move(name)) {
    set_mouse_filter(MouseFilter::Ignore);
    set_visible(false);
}

void PassiveSlots::setup(ScreenHost & /*host*/) {
    set_visible(ENABLED);
}
