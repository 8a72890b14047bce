/*
 * Checks the layout arithmetic on plain values, without a tree or controls. Small builders make
 * LayoutItems, the tests hand them with an area to the box, grid, margin and centre functions, and
 * the rectangles that come back are compared exactly. Minimum sizes and heights for a given width
 * are tested beside the placing, because both have to agree on gaps, margins and hidden children.
 * The anchor and scroll tests do the same for single controls and positions.
 */
#include "engine/layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// By default an item fills its cell on both axes without asking for spare room, so a case spells
// out only what differs.
LayoutItem item(float w, float h, SizeFlags hf = FILL, SizeFlags vf = FILL, float ratio = 1) {
    LayoutItem it;
    it.min = {w, h};
    it.horizontal = hf;
    it.vertical = vf;
    it.stretch_ratio = ratio;
    return it;
}

// The size is kept, so a layout that forgot the visible flag would show it at once in the sums.
LayoutItem hidden(float w, float h) {
    LayoutItem it = item(w, h);
    it.visible = false;
    return it;
}

// The second value says whether the child claims a share of the spare room. EXPAND_CENTER claims
// one but stays at its minimum size in the middle of it.
constexpr SizeFlags BEGIN{Place::Begin, false};
constexpr SizeFlags CENTER{Place::Center, false};
constexpr SizeFlags END{Place::End, false};
constexpr SizeFlags EXPAND_CENTER{Place::Center, true};

struct BoxCase {
    std::string name;
    BoxSetup setup;
    std::vector<LayoutItem> items;
    Rect2 area;
    // One entry per item, hidden ones included, so that the indices match; the entry of a hidden
    // item is a filler and is not compared.
    std::vector<Rect2> want;
};

// Spare room is what remains after minimums and gaps. Beside fixed children of 40 and 60 in 210
// units with two gaps of 5, the expander gets 100. If an even share is under a child's minimum,
// the child keeps the minimum and the others divide the rest: 300 of 400 leaves 100. Three equal
// shares of 100 have their edges rounded, at 33 and 67, so the widths are 33, 34 and 33 and still
// add up.
TEST(BoxLayout, PlacesChildrenAsTheTableSays) {
    const BoxSetup vbox{true, 10, BoxAlign::Begin};
    const BoxSetup hbox{false, 0, BoxAlign::Begin};
    std::vector<BoxCase> cases = {
        {"vbox stacks at minimum heights, filling the width",
         vbox,
         {item(50, 20), item(30, 40)},
         {0, 0, 200, 300},
         {{0, 0, 200, 20}, {0, 30, 200, 40}}},
        {"expanding children share by ratio",
         hbox,
         {item(0, 10, EXPAND_FILL, FILL, 1), item(0, 10, EXPAND_FILL, FILL, 3)},
         {0, 0, 400, 50},
         {{0, 0, 100, 50}, {100, 0, 300, 50}}},
        {"an expander whose share is below its minimum keeps the minimum",
         hbox,
         {item(300, 10, EXPAND_FILL, FILL, 1), item(0, 10, EXPAND_FILL, FILL, 1)},
         {0, 0, 400, 50},
         {{0, 0, 300, 50}, {300, 0, 100, 50}}},
        {"fixed children beside an expander",
         BoxSetup{false, 5, BoxAlign::Begin},
         {item(40, 10), item(0, 10, EXPAND_FILL), item(60, 10)},
         {10, 0, 210, 20},
         {{10, 0, 40, 20}, {55, 0, 100, 20}, {160, 0, 60, 20}}},
        {"centre alignment splits the free space",
         BoxSetup{true, 0, BoxAlign::Center},
         {item(10, 20), item(10, 20)},
         {0, 0, 10, 100},
         {{0, 30, 10, 20}, {0, 50, 10, 20}}},
        {"end alignment puts children at the end",
         BoxSetup{false, 4, BoxAlign::End},
         {item(20, 10), item(30, 10)},
         {0, 0, 100, 10},
         {{46, 0, 20, 10}, {70, 0, 30, 10}}},
        {"alignment is moot once a child expands",
         BoxSetup{false, 0, BoxAlign::End},
         {item(20, 10), item(0, 10, EXPAND_FILL)},
         {0, 0, 100, 10},
         {{0, 0, 20, 10}, {20, 0, 80, 10}}},
        {"cross-axis placing at the start, centre and end",
         vbox,
         {item(40, 10, BEGIN), item(40, 10, CENTER), item(40, 10, END)},
         {0, 0, 100, 100},
         {{0, 0, 40, 10}, {30, 20, 40, 10}, {60, 40, 40, 10}}},
        {"an expanded child centred in its share",
         vbox,
         {item(10, 20, FILL, EXPAND_CENTER)},
         {0, 0, 10, 100},
         {{0, 40, 10, 20}}},
        {"hidden children take no space and no separation",
         vbox,
         {item(10, 20), hidden(10, 500), item(10, 20)},
         {0, 0, 10, 200},
         {{0, 0, 10, 20}, {0, 0, 0, 0}, {0, 30, 10, 20}}},
        {"three-way equal split lands on whole units without gaps",
         hbox,
         {item(0, 1, EXPAND_FILL), item(0, 1, EXPAND_FILL), item(0, 1, EXPAND_FILL)},
         {0, 0, 100, 1},
         {{0, 0, 33, 1}, {33, 0, 34, 1}, {67, 0, 33, 1}}},
        {"children overflow a box too small for them",
         vbox,
         {item(10, 60), item(10, 60)},
         {0, 0, 10, 100},
         {{0, 0, 10, 60}, {0, 70, 10, 60}}},
    };
    for (const BoxCase &c : cases) {
        std::vector<Rect2> got = box_layout(c.setup, c.items, c.area);
        // An assertion that stops the test, since the loop below indexes both lists with the same
        // counter.
        ASSERT_EQ(got.size(), c.want.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            if (!c.items[i].visible)
                continue;
            EXPECT_EQ(got[i], c.want[i]) << c.name << ", child " << i << ": got " << got[i].position.x << ","
                                         << got[i].position.y << " " << got[i].size.x << "x" << got[i].size.y;
        }
    }
}

// In a column the heights add up with one gap, 20 + 10 + 40, and the width is the larger of 50 and
// 30; in a row it is the other way round. The hidden 900 adds neither size nor gap, and an empty
// box needs nothing, not a negative gap.
TEST(BoxLayout, MinimumSumsTheMainAxisAndTakesTheWidestAcross) {
    std::vector<LayoutItem> items = {item(50, 20), hidden(900, 900), item(30, 40)};
    EXPECT_EQ(box_minimum({true, 10}, items), Vec2(50, 70));
    EXPECT_EQ(box_minimum({false, 10}, items), Vec2(90, 40));
    EXPECT_EQ(box_minimum({true, 10}, std::vector<LayoutItem>{}), Vec2(0, 0));
}

// A paragraph 300 units long at 20 units a line: its height follows the width it is given.
LayoutItem paragraph() {
    LayoutItem it = item(40, 20);
    // The guard keeps a width of zero out of the division and answers with one line. Otherwise a
    // width of 100 gives three lines, or 60 units.
    it.height_for_width = [](float w) { return w <= 0 ? 20.0f : 20.0f * std::ceil(300.0f / w); };
    return it;
}

// The width has to be settled before the height can be asked for. At 100 the text needs 60 and its
// neighbour 30, together 90; at 150 two lines are enough and the sum falls to 70.
TEST(BoxLayout, WrappedTextTakesTheHeightOfTheWidthItGets) {
    std::vector<LayoutItem> items = {paragraph(), item(10, 30)};
    std::vector<Rect2> got = box_layout({true, 0}, items, {0, 0, 100, 400});
    EXPECT_EQ(got[0], Rect2(0, 0, 100, 60));
    EXPECT_EQ(got[1], Rect2(0, 60, 100, 30));
    EXPECT_EQ(box_height_for_width({true, 0}, items, 100), 90);
    EXPECT_EQ(box_height_for_width({true, 0}, items, 150), 70);
    // In a row the text gets what its siblings leave.
    std::vector<LayoutItem> row = {item(50, 10), paragraph()};
    // Without this the text would stay at its minimum width of 40 and wrap into eight lines.
    // Expanding, it gets 200 - 50 = 150, two lines, and sets the row's height of 40.
    row[1].horizontal = EXPAND_FILL;
    EXPECT_EQ(box_height_for_width({false, 0}, row, 200), 40);
}

TEST(GridLayout, ColumnsTakeTheirWidestChildAndExpandWhenAnyChildDoes) {
    // Two columns, 10 units between columns and 5 between rows.
    GridSetup setup{2, 10, 5};
    std::vector<LayoutItem> items = {item(50, 20), item(30, 10), item(20, 30, FILL, FILL), hidden(5, 5),
                                     item(10, 10, EXPAND_FILL)};
    // Visible: row 0 = [50x20, 30x10], row 1 = [20x30, 10x10 expanding], row 2 = [...]
    items.push_back(item(10, 10, FILL, EXPAND_FILL));
    // Columns of 50 and 30 with a gap of 10 make 90; rows of 20, 30 and 10 with two gaps of 5 make
    // 70. The hidden item takes no cell, so the one after it moves up into row 1.
    EXPECT_EQ(grid_minimum(setup, items), Vec2(90, 70));
    std::vector<Rect2> got = grid_layout(setup, items, {0, 0, 200, 100});
    // Column 1 expands: 200 - 10 - 50 = 140. Row 2 expands: 100 - 10 - 20 - 30 = 40.
    EXPECT_EQ(got[0], Rect2(0, 0, 50, 20));
    EXPECT_EQ(got[1], Rect2(60, 0, 140, 20));
    EXPECT_EQ(got[2], Rect2(0, 25, 50, 30));
    // Index 4, not 3: the result keeps a place for the hidden item even though the grid does not.
    EXPECT_EQ(got[4], Rect2(60, 25, 140, 30));
    EXPECT_EQ(got[5], Rect2(0, 60, 50, 40));
}

// Of four columns two are filled: 10 + 3 + 10. Empty columns add neither width nor gap.
TEST(GridLayout, FewerChildrenThanColumnsUseOnlyTheirColumns) {
    std::vector<LayoutItem> items = {item(10, 10), item(10, 10)};
    EXPECT_EQ(grid_minimum({4, 3, 3}, items), Vec2(23, 10));
}

// The sides are left, top, right and bottom, which leaves 84 by 76 of the 100 by 100 area. The
// second child ends at the right margin, 100 - 12 - 10 = 78, and is centred at 8 + 66 / 2 = 41.
// The children lie over each other, so the minimum takes the largest, not the sum.
TEST(MarginLayout, ChildrenSitInsideTheMarginsByTheirFlags) {
    Sides m(4, 8, 12, 16);
    std::vector<LayoutItem> items = {item(10, 10), item(10, 10, END, CENTER)};
    std::vector<Rect2> got = margin_layout(m, items, {0, 0, 100, 100});
    EXPECT_EQ(got[0], Rect2(4, 8, 84, 76));
    EXPECT_EQ(got[1], Rect2(78, 41, 10, 10));
    EXPECT_EQ(margin_minimum(m, items), Vec2(26, 34));
    std::vector<LayoutItem> text = {paragraph()};
    // The margins come off the width before the text is asked: 116 - 16 is 100, which makes three
    // lines, and the top and bottom margins are added to those.
    EXPECT_EQ(margin_height_for_width(m, text, 116), 60 + 24);
}

// The odd height of 11 shows the rounding: half of the 39 spare units counts as 19, giving y 29,
// and half of 11 counts as 5, giving y 5. Centred on the corner the child may reach outside the
// area, and the container then asks for no room of its own.
TEST(CenterLayout, CentresAtMinimumSizeOrOnTheTopLeftCorner) {
    std::vector<LayoutItem> items = {item(20, 11)};
    EXPECT_EQ(center_layout(false, items, {10, 10, 100, 50})[0], Rect2(50, 29, 20, 11));
    EXPECT_EQ(center_layout(true, items, {10, 10, 100, 50})[0], Rect2(0, 5, 20, 11));
    EXPECT_EQ(center_minimum(false, items), Vec2(20, 11));
    EXPECT_EQ(center_minimum(true, items), Vec2(0, 0));
}

struct AnchorCase {
    std::string name;
    LayoutPreset preset;
    Vec2 size;
    float margin;
    // The control's own minimum, which wins over `size` where it is larger.
    Vec2 min;
    Rect2 want;
};

// At the right edge the margin counts inwards: 720 - 100 - 12 = 608. When the minimum outgrows the
// size, the anchored side stays put: 160 instead of 100 at the top right starts at 560, and a
// centred 140 takes 20 more on each side, 290 instead of 310. Halves round up here, so the centred
// 101 by 51 sits at 310 and 615.
TEST(Anchors, PresetsWithOffsetsPlaceTheControlInItsParent) {
    const Vec2 parent(720, 1280);
    std::vector<AnchorCase> cases = {
        {"top left with a margin", LayoutPreset::TopLeft, {100, 50}, 12, {}, {12, 12, 100, 50}},
        {"top right", LayoutPreset::TopRight, {100, 50}, 12, {}, {608, 12, 100, 50}},
        {"bottom right", LayoutPreset::BottomRight, {100, 50}, 0, {}, {620, 1230, 100, 50}},
        {"centre", LayoutPreset::Center, {101, 51}, 0, {}, {310, 615, 101, 51}},
        {"centre bottom", LayoutPreset::CenterBottom, {100, 50}, 8, {}, {310, 1222, 100, 50}},
        {"full rect less a margin", LayoutPreset::FullRect, {0, 0}, 10, {}, {10, 10, 700, 1260}},
        {"top wide", LayoutPreset::TopWide, {0, 80}, 0, {}, {0, 0, 720, 80}},
        {"bottom wide", LayoutPreset::BottomWide, {0, 80}, 0, {}, {0, 1200, 720, 80}},
        {"a full-width band across the middle", LayoutPreset::VCenterWide, {0, 40}, 0, {}, {0, 620, 720, 40}},
        {"a full-height column down the middle",
         LayoutPreset::HCenterWide,
         {40, 0},
         0,
         {},
         {340, 0, 40, 1280}},
        {"a right-anchored control grows leftwards",
         LayoutPreset::TopRight,
         {100, 50},
         0,
         {160, 50},
         {560, 0, 160, 50}},
        {"a centred control grows both ways",
         LayoutPreset::Center,
         {100, 50},
         0,
         {140, 90},
         {290, 595, 140, 90}},
    };
    for (const AnchorCase &c : cases) {
        Rect2 got = anchored_rect(parent, preset_layout(c.preset, c.size, c.margin), c.min);
        EXPECT_EQ(got, c.want) << c.name << ": got " << got.position.x << "," << got.position.y << " "
                               << got.size.x << "x" << got.size.y;
    }
}

TEST(Anchors, SharesOfTheParentWithOffsets) {
    AnchorLayout l;
    // Left, top, right and bottom as shares of the parent. In 400 by 200 the left edge is 100 + 10
    // and the right one 300 - 10, which gives x 110 and a width of 180.
    l.anchors = {0.25f, 0.5f, 0.75f, 1};
    l.offsets = {10, -20, -10, 0};
    EXPECT_EQ(anchored_rect({400, 200}, l, {}), Rect2(110, 80, 180, 120));
    // Offsets that cross give a control at its minimum, growing from the start edge.
    l.offsets = {300, 0, -300, 0};
    // The left edge is now 100 + 300 = 400 and the right one 300 - 300 = 0. The negative width is
    // cut to zero, or raised to the minimum, and the left edge holds.
    EXPECT_EQ(anchored_rect({400, 200}, l, {0, 0}).size.x, 0);
    EXPECT_EQ(anchored_rect({400, 200}, l, {5, 0}), Rect2(400, 100, 5, 100));
}

// The largest position is content less view, 1000 - 400 = 600, and never below zero. The nan row
// matters because nan fails every ordered comparison and could slip through a plain clamp; it has
// to come out as 0.
TEST(Scroll, ClampsAtBothEndsAndKnowsItsLargestPosition) {
    struct Case {
        float pos, content, view, want;
    };
    std::vector<Case> cases = {
        {-30, 1000, 400, 0},           {250, 1000, 400, 250},
        {900, 1000, 400, 600},         {50, 300, 400, 0}, // no overflow: always at the top
        {std::nanf(""), 1000, 400, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(clamp_scroll(c.pos, c.content, c.view), c.want) << c.pos << " in " << c.content;
    EXPECT_EQ(scroll_max(1000, 400), 600);
    EXPECT_EQ(scroll_max(300, 400), 0);
    EXPECT_EQ(scroll_max(400, 400), 0);
}

// Positions refer to a content of 1000 in a view of 400. An item from 500 to 560 below the view
// needs 560 - 400 = 160, while one above it needs its own start. For an item of 600 the bottom
// rule would give 700 and hide its beginning, so the start wins.
TEST(Scroll, ScrollingToAChildMovesTheLeastThatShowsIt) {
    struct Case {
        std::string name;
        float pos, start, len, want;
    };
    std::vector<Case> cases = {
        {"already shown stays", 100, 150, 50, 100},
        {"below the view brings its bottom to the bottom", 0, 500, 60, 160},
        {"above the view brings its top to the top", 300, 120, 40, 120},
        {"longer than the view shows its top", 0, 500, 600, 500},
        {"near the end is clamped", 0, 980, 20, 600},
    };
    for (const Case &c : cases)
        EXPECT_EQ(scroll_to_show(c.pos, c.start, c.len, 1000, 400), c.want) << c.name;
}

} // namespace
