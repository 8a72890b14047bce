#pragma once
// The feature runtimes of one game state, one typed slot each. A runtime type names its own slot beside
// its declaration (src/base/runtime_slot.h), so a new runtime edits no header of this folder. The
// composition root puts each runtime in when it makes the game's parts and then asks for the table's
// problems: two types on one slot, or an empty slot below one that is taken, stop the start-up instead of
// reading one runtime as another. Reaching a runtime is one load from the table, as cheap as the pointer
// member it replaces.

#include "base/runtime_slot.h"

#include <array>
#include <string>
#include <type_traits>
#include <vector>

class RuntimeSlots {
public:
    static constexpr int CAPACITY = 32;

    template <class T> static constexpr RuntimeSlot slot_of() {
        constexpr RuntimeSlot slot = std::remove_const_t<T>::RUNTIME_SLOT;
        static_assert(slot.index >= 0 && slot.index < CAPACITY, "a runtime slot lies outside the table");
        static_assert(!slot.read_only || std::is_const_v<T>, "a read-only runtime is reached as const");
        return slot;
    }

    template <class T> void put(T &runtime) {
        constexpr RuntimeSlot slot = slot_of<T>();
        take(slot, const_cast<std::remove_const_t<T> *>(&runtime));
    }

    template <class T> T &get() const { return *static_cast<T *>(slots_[slot_of<T>().index]); }

    // Points the slots whose runtimes are lent to previews at those of `source`.
    void borrow_lent(const RuntimeSlots &source);

    // Every slot taken twice and every empty slot below the highest taken, named; empty when the table
    // is sound.
    const std::vector<std::string> &problems() const { return problems_; }
    void check_complete();

private:
    void take(const RuntimeSlot &slot, void *runtime);

    std::array<void *, CAPACITY> slots_{};
    std::array<const char *, CAPACITY> names_{};
    std::array<bool, CAPACITY> lent_{};
    std::vector<std::string> problems_;
};
