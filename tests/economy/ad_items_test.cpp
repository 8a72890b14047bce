// Advert blessings' seconds left, read from a saved state whose end times may be anything.

#include "shop/ad_items.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Gives ad_items::remaining saved end times from ordinary to nonsensical at a fixed time of 1000,
// and checks the whole seconds it returns.
TEST(AdItems, SecondsLeftAreWholeAndBounded) {
    const double now = 1000;
    // Part seconds round up, so 1000.25 leaves 1. Huge and infinite end times stop at 1e12, since
    // converting a double too large for int64_t is undefined in C++.
    const struct {
        const char *what;
        Value until;
        bool active;
        int64_t left;
    } rows[] = {
        {"two minutes", 1120.0, true, 120},
        {"a part second", 1000.25, true, 1},
        {"ended", 999.0, false, 0},
        {"ends now", 1000.0, false, 0},
        {"not a number", "soon", false, 0},
        {"far away", 1e300, true, int64_t(1e12)},
        {"never ends", std::numeric_limits<double>::infinity(), true, int64_t(1e12)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        Dict state;
        state["ad_items"] = Dict{{"until", Dict{{"gold", row.until}}}};
        EXPECT_EQ(ad_items::remaining(state, "gold", now), row.left);
        // A blessing with no end time in the record has nothing left.
        EXPECT_EQ(ad_items::remaining(state, "xp", now), 0);
    }
    EXPECT_EQ(ad_items::remaining(Dict{}, "gold", now), 0);
    ASSERT_EQ(ad_items::ITEMS.size(), 4u);
    // The order of the items is fixed too: equip is the fourth.
    EXPECT_EQ(ad_items::ITEMS[3].id, "equip");
    EXPECT_EQ(ad_items::ITEMS[3].mult, 2);
}

} // namespace
