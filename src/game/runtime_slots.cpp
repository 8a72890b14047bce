/*
 * Fills and checks the slot table. Taking a slot twice or leaving a gap adds a line to `problems_`
 * rather than failing, so one start-up can show them together.
 */
#include "game/runtime_slots.h"

void RuntimeSlots::take(const RuntimeSlot &slot, void *runtime) {
    const auto i = static_cast<size_t>(slot.index);
    if (slots_[i]) {
        problems_.push_back("runtime slot " + std::to_string(slot.index) + " is held by " + names_[i] +
                            " and " + slot.name);
        return;
    }
    slots_[i] = runtime;
    names_[i] = slot.name;
    lent_[i] = slot.lent_to_previews;
}

void RuntimeSlots::borrow_lent(const RuntimeSlots &source) {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (lent_[i] && source.lent_[i])
            slots_[i] = source.slots_[i];
}

void RuntimeSlots::check_complete() {
    // One past the highest taken slot: with 0 and 2 taken it is 3, so slot 1 is reported.
    size_t end = 0;
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i])
            end = i + 1;
    for (size_t i = 0; i < end; ++i)
        if (!slots_[i])
            problems_.push_back("runtime slot " + std::to_string(i) + " is empty");
}
