// The icon bounds table: what a document gives and refuses, and when a picture is cropped.

#include "game/icon_fill_bounds.h"
#include "support/content_fixture.h"

#include <gtest/gtest.h>

namespace {

// A text that does not parse fails the test but does not stop it: the caller goes on with an empty
// record.
Dict parsed(std::string_view text) {
    auto p = json::parse_object(text);
    EXPECT_TRUE(p.ok()) << text;
    return p.value.is_object() ? p.value.get_object() : Dict();
}

TEST(IconFillBounds, EntriesAreWholeTexelRectsAndABadOneTurnsTheTableOff) {
    const auto t = icon_fill_bounds::parse(parsed(R"({
        "a.png": [2, 3, 60, 50],
        "b.png": [0, 0, 0, 10],
        "c.png": [1, 2, 3],
        "d.png": "wide",
        "e.png": [1.5, 0, 4, 4],
        "f.png": [-1, 0, 4, 4]
    })"));
    EXPECT_TRUE(t.pictures.empty()) << "never half read";
    // b.png has no width, c.png lacks a number, d.png is text, e.png has a fraction and f.png has
    // a negative start: five bad entries, five errors. a.png is well formed and is dropped with
    // them.
    EXPECT_EQ(t.errors.size(), 5u);
    for (const std::string &e : t.errors)
        EXPECT_TRUE(e.starts_with(std::string(icon_fill_bounds::PATH) + ": ")) << e;
    // The 8.0 is accepted because it is whole, unlike the 1.5 above.
    const auto fine =
        icon_fill_bounds::parse(parsed(R"({"a.png": [2, 3, 60, 50], "b.png": [0, 0, 8, 8.0]})"));
    EXPECT_TRUE(fine.errors.empty());
    EXPECT_EQ(fine.pictures.at("a.png"), (icon_fill_bounds::Bounds{2, 3, 60, 50}));
    EXPECT_EQ(fine.pictures.at("b.png"), (icon_fill_bounds::Bounds{0, 0, 8, 8}));
    EXPECT_TRUE(icon_fill_bounds::parse(Dict()).errors.empty());
}

// The table is optional: without the file nothing is cropped and nothing is logged; a file that is no
// JSON record is a problem of its own.
TEST(IconFillBounds, TheFileMayBeAbsentButNotBroken) {
    const std::string file(icon_fill_bounds::PATH);
    struct Case {
        const char *what;
        Value doc;
        std::vector<std::string> errors;
        size_t pictures;
    } cases[] = {
        {"no file", nullptr, {}, 0},
        {"broken JSON", "{ not json", {file + ": file: not a JSON record"}, 0},
        {"one entry", Dict{{"a.png", List{1, 2, 3, 4}}}, {}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fixture::Root root;
        root.files[file] = c.doc;
        root.write();
        const icon_fill_bounds::Table t = icon_fill_bounds::load(root.pack());
        EXPECT_EQ(t.errors, c.errors);
        EXPECT_EQ(t.pictures.size(), c.pictures);
    }
}

// A crop needs bounds that lie inside the picture and cover less than 94 % of it, and a slot above
// 0 and at most 240. In the first case 16 + 64 = 80 fits in 96, and 64 × 64 of 96 × 96 is about 44
// %, so it is cropped. In the sixth, 40 + 64 = 104 runs past the edge, so it is not.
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
        // The check above reports a missing result without ending the loop, so the guard keeps an
        // empty optional from being dereferenced.
        if (got) {
            EXPECT_EQ(*got, c.bounds);
        }
    }
}

} // namespace
