// The skills page's pure helpers: where each catalogue skill goes in the element grid, the marker
// and badge sizes on a tile, the cell signature, the hold card's place beside its tile, and how a
// rules text is cut into clauses.

#include "screens/skills/skill_element_grid.h"
#include "screens/skills/skill_peek.h"
#include "screens/skills/skill_rules_cards_ui.h"

#include <gtest/gtest.h>

namespace grid = skill_element_grid;

namespace {

// Fills Placed in member order: id, element, catalogue order, place in the file. The default order
// 9999 is higher than the other orders in these tables, so such an entry sorts to the end of its
// column, as "late" does below.
grid::Placed fire(const char *id, double order = 9999, size_t at = 0) {
    return {id, "fire", order, at};
}

} // namespace

// The four cells of a row are fire, water, wind and earth, and "" marks a gap. There are as many
// element rows as the longest column has skills: five fire skills and one earth skill give five
// rows, with earth in the first alone. Physical, ice and elementless skills count as neutral and
// start on a row of their own, so one water skill and six neutral ones give 1 + 2 rows.
TEST(SkillGridRows, ColumnsByElementThenNeutralRowsOfFour) {
    using R = grid::GridRow;
    struct Case {
        const char *what;
        std::vector<grid::Placed> skills;
        std::vector<R> rows;
    } cases[] = {
        {"nothing listed", {}, {}},
        {"five fire and one earth skill",
         {fire("f1", 1, 0),
          fire("f2", 2, 1),
          fire("f3", 3, 2),
          fire("f4", 4, 3),
          fire("f5", 5, 4),
          {"e1", "earth", 6, 5}},
         {R{"f1", "", "", "e1"}, R{"f2", "", "", ""}, R{"f3", "", "", ""}, R{"f4", "", "", ""},
          R{"f5", "", "", ""}}},
        {"six neutral skills after the element rows",
         {{"n1", "", 1, 0},
          {"n2", "physical", 2, 1},
          {"w1", "water", 3, 2},
          {"n3", "ice", 4, 3},
          {"n4", "", 5, 4},
          {"n5", "", 6, 5},
          {"n6", "", 7, 6}},
         {R{"", "w1", "", ""}, R{"n1", "n2", "n3", "n4"}, R{"n5", "n6", "", ""}}},
        {"catalogue order, then file order, then the id",
         {fire("late", 9999, 0),
          fire("b", 3, 2),
          fire("a", 3, 2),
          fire("first_in_file", 3, 1),
          {"wind1", "wind", 1, 9}},
         {R{"first_in_file", "", "wind1", ""}, R{"a", "", "", ""}, R{"b", "", "", ""},
          R{"late", "", "", ""}}},
    };
    // In the last case "a" and "b" tie on order 3 and file place 2, so the id decides, while
    // "first_in_file" wins by its place 1. "wind1" still lands in the first row because a column
    // fills without regard to the others.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(grid::rows(c.skills), c.rows);
    }
}

TEST(SkillGridSizes, MarkersAndBadgesFollowTheTileWithinTheirBounds) {
    struct Case {
        float side;
        bool equipped;
        float plate, glyph, level, badge;
    } cases[] = {
        {135, false, 32.4f, 32.4f * 0.62f, 21.6f, 35.1f},
        {135, true, 32.4f, 32.4f * 0.75f, 21.6f, 35.1f},
        // Small tiles keep readable plates and glyphs; large ones stop growing.
        {60, false, 26, 16.12f, 16, 15.6f},
        {400, true, 34, 25.5f, 26, 44},
        {20, true, 26, 19.5f, 16, 15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.side);
        const grid::MarkerFit fit = grid::marker_fit(c.side, c.equipped);
        EXPECT_FLOAT_EQ(fit.plate, c.plate);
        // The glyph is a share of the bounded plate, not of the tile: 0.62 of it normally and 0.75
        // when equipped, so a plate held at 26 gives 16.12 or 19.5.
        EXPECT_FLOAT_EQ(fit.glyph, c.glyph);
        // The inset has no bounds, unlike the other sizes: 1.7 on a tile of 20 and 34 on one of
        // 400.
        EXPECT_FLOAT_EQ(fit.inset, 0.085f * c.side);
        // The touch size stays at 48 or more even where the tile itself is 20 wide.
        EXPECT_GE(fit.touch, 48);
        EXPECT_FLOAT_EQ(grid::level_font(c.side), c.level);
        EXPECT_FLOAT_EQ(grid::equipped_font(c.side), c.badge);
    }
}

TEST(SkillGridSignature, OnlyAPriceRefusalNamesTheJade) {
    grid::CellState gathering;
    gathering.learned = true;
    gathering.cards = 1;
    gathering.needed = 3;
    gathering.jade = 50;
    // Copied before any owned jade is set, so the gathering state keeps its default there.
    grid::CellState refused = gathering;
    refused.cards = 3;
    refused.refused = true;
    refused.jade_owned = 10;
    grid::CellState richer = refused;
    richer.jade_owned = 20;
    // Jade the gathering cell does not show leaves its signature alone.
    grid::CellState gathering_richer = gathering;
    gathering_richer.jade_owned = 999;
    EXPECT_EQ(grid::cell_signature(gathering), grid::cell_signature(gathering_richer));
    // These two states differ in cards, refusal and owned jade together; the next check leaves
    // owned jade as the single difference.
    EXPECT_NE(grid::cell_signature(gathering), grid::cell_signature(refused));
    EXPECT_NE(grid::cell_signature(refused), grid::cell_signature(richer));
}

// Worked for the first tile: its centre is 300 + 67.5 = 367.5, less half the card's 460 gives x
// 137.5, and 600 - 8 - 200 gives y 392. A tile at y 150 would put the card at -58, so it goes
// below, at 293. Centring on the rightmost tile would give x 477.5, which is pulled back to 252.
TEST(SkillPeekPlace, AboveTheTileBelowNearTheTopAndInsideTheScreen) {
    const Vec2 view{720, 1280}, card{460, 200};
    struct Case {
        const char *what;
        Rect2 tile;
        Vec2 at;
    } cases[] = {
        {"centred 8 px above", Rect2(300, 600, 135, 135), {300 + 67.5f - 230, 600 - 8 - 200}},
        {"flipped below near the top", Rect2(300, 150, 135, 135), {137.5f, 150 + 135 + 8}},
        {"kept 8 px from the left edge", Rect2(0, 600, 135, 135), {8, 392}},
        {"kept 8 px from the right edge", Rect2(640, 600, 135, 135), {720 - 460 - 8, 392}},
        {"kept 8 px above the bottom", Rect2(300, 1200, 135, 135) /* above fits */, {137.5f, 992}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Vec2 at = skill_peek::_place(c.tile, card, view);
        EXPECT_FLOAT_EQ(at.x, c.at.x);
        EXPECT_FLOAT_EQ(at.y, c.at.y);
    }
    // A tile at the top whose card below would leave the screen stays 8 px inside it.
    const Vec2 low = skill_peek::_place(Rect2(300, 20, 135, 1200), card, view);
    // Above would be at -188 and below would end at 1428, past the screen's 1280. The card then
    // lies over the tile, which reaches down to 1220.
    EXPECT_FLOAT_EQ(low.y, 1280 - 200 - 8);
}

// A full stop, exclamation or question mark splits where a capital follows, so "Lv. 4. Deals" is
// cut after the 4 and not after "Lv.". Line breaks split whatever follows them, and "\r\n" counts
// as one break.
TEST(SkillRulesClauses, SentenceEndsBeforeCapitalsAndLineBreaksSplit) {
    using V = std::vector<std::string>;
    struct Case {
        const char *what;
        const char *text;
        V clauses;
    } cases[] = {
        {"three sentence ends", "Burns foes. Hits twice! Why stop? Never.",
         V{"Burns foes.", "Hits twice!", "Why stop?", "Never."}},
        {"a digit after a full stop does not split", "Lv. 4. Deals more.", V{"Lv. 4.", "Deals more."}},
        {"lower case after a full stop does not split", "Deals 5 dmg. then rests",
         V{"Deals 5 dmg. then rests"}},
        {"blank lines give no empty clause", "First.\n\nSecond line\r\nthird",
         V{"First.", "Second line", "third"}},
        {"no sentence end", "just words", V{"just words"}},
        {"empty", "", V{}},
        {"clauses keep their outer spaces", "  Lead. Tail ", V{"  Lead.", "Tail "}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The space between two sentences belongs to neither clause, while spaces at the ends of
        // the whole text stay: "  Lead. Tail " gives "  Lead." and "Tail ".
        EXPECT_EQ(skill_rules_cards_ui::clauses(c.text), c.clauses);
    }
}
