// The runtime table must refuse a slot two types claim and a hole below the taken slots: either would
// let one runtime be read as another.

#include "game/runtime_slots.h"

#include <gtest/gtest.h>

namespace {

// Each type names its own slot through RUNTIME_SLOT, and the table finds the object by that index.
// The indexes run from 0 without a gap, which check_complete relies on.
struct Lamp {
    static constexpr RuntimeSlot RUNTIME_SLOT{0, "lamp"};
    int wick = 1;
};
struct Kettle {
    static constexpr RuntimeSlot RUNTIME_SLOT{1, "kettle"};
    int water = 2;
};
struct Clock {
    // The only slot here marked as lent, so the only one a preview takes over from its source.
    static constexpr RuntimeSlot RUNTIME_SLOT{.index = 2, .name = "clock", .lent_to_previews = true};
    int hour = 3;
};
struct Ledger {
    static constexpr RuntimeSlot RUNTIME_SLOT{.index = 3, .name = "ledger", .read_only = true};
    int pages = 4;
};
// Claims the kettle's slot.
struct Teapot {
    static constexpr RuntimeSlot RUNTIME_SLOT{1, "teapot"};
    int leaves = 5;
};

TEST(RuntimeSlots, EachTypeReachesTheRuntimePutInForIt) {
    Lamp lamp;
    Kettle kettle;
    Clock clock;
    const Ledger ledger;
    RuntimeSlots slots;
    // Slots are filled in the order 2, 0, 3, 1, so the index has to decide the place and not the
    // order of the calls. check_complete comes after the last put, since until then a hole is
    // normal.
    slots.put(clock);
    slots.put(lamp);
    slots.put(ledger);
    slots.put(kettle);
    slots.check_complete();
    EXPECT_TRUE(slots.problems().empty());
    EXPECT_EQ(&slots.get<Lamp>(), &lamp);
    EXPECT_EQ(&slots.get<Kettle>(), &kettle);
    EXPECT_EQ(&slots.get<Clock>(), &clock);
    EXPECT_EQ(&slots.get<const Ledger>(), &ledger);
    // The table hands out the caller's own object, not a copy, so that object must outlive its use
    // through the table.
    slots.get<Kettle>().water = 7;
    EXPECT_EQ(kettle.water, 7);
}

TEST(RuntimeSlots, ClashesAndHolesAreNamed) {
    struct Case {
        const char *name;
        bool teapot;
        bool kettle;
        std::vector<std::string> problems;
    };
    // In the second row lamp holds slot 0 and clock slot 2, which leaves 1 as a hole below a taken
    // slot.
    const Case cases[] = {
        {"two types on one slot", true, true, {"runtime slot 1 is held by kettle and teapot"}},
        {"a hole below a taken slot", false, false, {"runtime slot 1 is empty"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Lamp lamp;
        Kettle kettle;
        Teapot teapot;
        Clock clock;
        RuntimeSlots slots;
        slots.put(lamp);
        // The kettle goes in before the teapot: the message names the holder first and the late
        // claimant second.
        if (c.kettle)
            slots.put(kettle);
        if (c.teapot)
            slots.put(teapot);
        slots.put(clock);
        slots.check_complete();
        EXPECT_EQ(slots.problems(), c.problems);
        if (c.kettle) {
            EXPECT_EQ(&slots.get<Kettle>(), &kettle); // the first one keeps it
        }
    }
}

TEST(RuntimeSlots, APreviewBorrowsOnlyTheLentRuntimes) {
    Lamp source_lamp, preview_lamp;
    Clock source_clock, preview_clock;
    RuntimeSlots source, preview;
    source.put(source_lamp);
    source.put(source_clock);
    preview.put(preview_lamp);
    preview.put(preview_clock);
    // Slot 2 now points at the source's clock, while slot 0 keeps the preview's own lamp.
    preview.borrow_lent(source);
    EXPECT_EQ(&preview.get<Lamp>(), &preview_lamp);
    EXPECT_EQ(&preview.get<Clock>(), &source_clock);
    EXPECT_EQ(&source.get<Clock>(), &source_clock);
}

} // namespace
