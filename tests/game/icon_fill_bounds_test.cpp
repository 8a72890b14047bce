// The icon bounds table: what a document gives and refuses, and when a picture is cropped.

#include "game/icon_fill_bounds.h"

#include <gtest/gtest.h>

namespace {

Dict parsed(std::string_view text) {
    auto p = json::parse_object(text);
    EXPECT_TRUE(p.ok()) << text;
    return p.value.is_object() ? p.value.get_object() : Dict();
}

TEST(IconFillBounds, EntriesAreWholeTexelRectsAndBadOnesAreReported) {
    const auto t = icon_fill_bounds::parse(parsed(R"({
        "a.png": [2, 3, 60, 50],
        "b.png": [0, 0, 0, 10],
        "c.png": [1, 2, 3],
        "d.png": "wide",
        "e.png": [1.5, 0, 4, 4],
        "f.png": [-1, 0, 4, 4]
    })"));
    ASSERT_EQ(t.pictures.size(), 1u);
    EXPECT_EQ(t.pictures.at("a.png"), (icon_fill_bounds::Bounds{2, 3, 60, 50}));
    EXPECT_EQ(t.errors.size(), 5u);
    for (const std::string &e : t.errors)
        EXPECT_TRUE(e.starts_with(std::string(icon_fill_bounds::PATH) + ": ")) << e;
    EXPECT_TRUE(icon_fill_bounds::parse(Dict()).errors.empty());
}

TEST(IconFillBounds, CropsOnlyMarginedArtInSmallSlots) {
    using B = icon_fill_bounds::Bounds;
    struct Case {
        const char *name;
        B bounds;
        int w, h;
        double slot;
        bool cropped;
    } cases[] = {
        {"half the picture in a tile", {16, 16, 64, 64}, 96, 96, 96, true},
        {"art covering 94 %", {0, 0, 94, 100}, 100, 100, 96, false},
        {"art covering just under 94 %", {0, 0, 93, 100}, 100, 100, 96, true},
        {"a slot of 240", {16, 16, 64, 64}, 96, 96, 240, true},
        {"a slot above 240", {16, 16, 64, 64}, 96, 96, 241, false},
        {"bounds past the picture", {40, 40, 64, 64}, 96, 96, 96, false},
        {"no slot yet", {16, 16, 64, 64}, 96, 96, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto got = icon_fill_bounds::crop(c.bounds, c.w, c.h, c.slot);
        EXPECT_EQ(got.has_value(), c.cropped);
        if (got) {
            EXPECT_EQ(*got, c.bounds);
        }
    }
}

} // namespace
