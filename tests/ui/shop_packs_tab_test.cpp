// The packs tab's decisions on their own: the lead order of the grid, the featured pack, the swipe
// and the banner pick, the head word of a card title, the reward well's lines and the merging of
// card rows.

#include "screens/shop/shop_packs_tab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace shop_packs;

namespace {

// Returns the parsed object by value, so each row is independent of the literal and of the other
// rows.
Dict row(std::string_view text) {
    return json::parse_object(text).value.as_object();
}

// Keeps the order of the arguments, which matters because the merging test checks its results by
// position.
List rows(std::initializer_list<std::string_view> texts) {
    List out;
    for (std::string_view t : texts)
        out.push_back(row(t));
    return out;
}

} // namespace

// The flag beside each timed id marks a pass. Timed packs keep the order they came in, except that
// passes are held back until after the remove-ads packs and the featured id is skipped when its
// turn comes. In the third case away_pack leads, stuck_pack follows as the only other timed pack,
// then remove_ads, then the pass, though the pass stood first in the input.
TEST(PacksLead, FeaturedThenTimedThenRemoveAdsThenPasses) {
    struct Case {
        const char *what;
        std::string featured;
        std::vector<Listed> timed;
        std::vector<std::string> no_ads;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"nothing", "", {}, {}, {}},
        {"the featured pack is not listed twice",
         "rank_pack_3",
         {{"rank_pack_3", false}, {"away_pack", false}},
         {},
         {"rank_pack_3", "away_pack"}},
        {"passes go last, after the remove-ads pack",
         "away_pack",
         {{"promotion_pass_footman", true}, {"away_pack", false}, {"stuck_pack", false}},
         {"remove_ads"},
         {"away_pack", "stuck_pack", "remove_ads", "promotion_pass_footman"}},
        {"no featured pack", "", {{"p", true}}, {"remove_ads"}, {"remove_ads", "p"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lead_order(c.featured, c.timed, c.no_ads), c.want);
    }
}

// After the id come the pass flag, the purchases left and the seconds left. The smallest number of
// seconds wins among packs that qualify, and no pack at all gives an empty id.
TEST(PacksLead, TheFeaturedPackEndsSoonestAndIsNoPassNorSoldOut) {
    EXPECT_EQ(featured_of({}), "");
    EXPECT_EQ(featured_of({{"a", false, 1, 18000}, {"b", false, 1, 1800}}), "b");
    EXPECT_EQ(featured_of({{"a", false, 1, 600}, {"b", false, 1, 600}}), "a") << "the first of equals";
    // Three entries would beat 900 seconds if only the time counted: a pass with 10, a sold out
    // pack with 20, and one at -1, which has no end. Each is dropped for its own reason, so c is
    // what remains.
    EXPECT_EQ(
        featured_of(
            {{"pass", true, 1, 10}, {"sold", false, 0, 20}, {"open", false, 1, -1}, {"c", false, 2, 900}}),
        "c");
}

TEST(PacksBanner, ASwipeStepsOnlyWhenFarAndFlatEnough) {
    struct Case {
        Vec2 travel;
        int step;
    };
    // Two limits are tested at their edges. The sideways travel must reach 70, so 69 does nothing.
    // The vertical travel must stay below half of it: 34 against 70 passes, 35 does not, and 99
    // against 200 still does. A move to the left is negative and steps forward.
    const Case cases[] = {
        {{-69, 0}, 0},   {{-70, 0}, 1}, {{-70, 30}, 1}, {{-70, 35}, 0},   {{70, -34}, -1},
        {{120, 10}, -1}, {{0, 200}, 0}, {{0, 0}, 0},    {{-200, -99}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.travel.x) + "," + std::to_string(c.travel.y));
        EXPECT_EQ(swipe_step(c.travel), c.step);
    }
}

// Stepping back from 0 must land on 2 and not on -1, which a bare remainder in C++ would give. An
// empty list answers 0 in both helpers, so callers still have to check the list before they use
// the pick as an index.
TEST(PacksBanner, ThePickWrapsBothWaysAndIsClampedToTheList) {
    EXPECT_EQ(wrap_pick(2, +1, 3), 0);
    EXPECT_EQ(wrap_pick(0, -1, 3), 2);
    EXPECT_EQ(wrap_pick(1, +1, 3), 2);
    EXPECT_EQ(wrap_pick(0, +1, 1), 0);
    EXPECT_EQ(wrap_pick(4, -1, 0), 0);
    EXPECT_EQ(clamp_pick(2, 2), 1) << "a closed cache moves the pick to the last one";
    EXPECT_EQ(clamp_pick(-3, 2), 0);
    EXPECT_EQ(clamp_pick(5, 0), 0);
    EXPECT_EQ(clamp_pick(1, 3), 1);
}

TEST(WareTitle, AShortFirstWordOfThreeOrMoreStandsAsAHeadWord) {
    // Ten units a letter: "Moonlit" is 70 wide, "Extraordinarily" 150.
    const Measure measure = [](std::string_view text, int) { return 10.0f * float(text.size()); };
    struct Case {
        std::string title;
        std::string locale;
        std::string head, rest;
    };
    // The head word needs at least three words, a first word that fits and a language that allows
    // it. Runs of spaces count as one and come out as one in the rest. Whenever a condition fails,
    // the head is empty and the rest holds the whole title. The form id_ID is refused even with
    // its region suffix, while the similar looking it is accepted.
    const Case cases[] = {
        {"Moonlit Covenant Pack", "en", "Moonlit", "Covenant Pack"},
        {"Moonlit  Covenant   Pack", "en", "Moonlit", "Covenant Pack"},
        {"Moonlit Covenant", "en", "", "Moonlit Covenant"},
        {"Extraordinarily Big Pack", "en", "", "Extraordinarily Big Pack"},
        {"Moonlit Covenant Pack", "vi", "", "Moonlit Covenant Pack"},
        {"Moonlit Covenant Pack", "id_ID", "", "Moonlit Covenant Pack"},
        {"Moonlit Covenant Pack", "it", "Moonlit", "Covenant Pack"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title + " / " + c.locale);
        const auto [head, rest] = title_lines(c.title, c.locale, measure);
        EXPECT_EQ(head, c.head);
        EXPECT_EQ(rest, c.rest);
    }
    // 112 fits, 113 does not.
    const Measure exact = [](std::string_view text, int) { return text == "Fits" ? 112.0f : 113.0f; };
    // The measure answers 112 for this exact word and 113 for all other text, so the case also
    // proves that the first word is measured alone, without the words after it.
    EXPECT_EQ(title_lines("Fits a head", "en", exact).first, "Fits");
    EXPECT_EQ(title_lines("Wider a head", "en", exact).first, "");
}

TEST(WareTitle, ALongClockNarrowsTheHeadWordsRoom) {
    EXPECT_FLOAT_EQ(head_room(0), 150);
    EXPECT_FLOAT_EQ(head_room(60), 150) << "a short clock leaves the full room";
    // A clock 80 wide takes 102 with its spacing of 22, and the room is twice what is left of 161,
    // so 118. The same sum gives 158 for a clock of 60, which is cut to the full 150, and 38 for
    // one of 120.
    EXPECT_FLOAT_EQ(head_room(80), 2 * (161 - 102));
    EXPECT_LT(head_room(120), 60);
}

TEST(WareWell, MoreLinesThanRoomEndInAPlusLine) {
    struct Case {
        int lines;
        bool strips;
        int shown, more;
    };
    // Shown and more always add up to the number of lines. Without strips three lines fit, and a
    // fourth costs one of them, because the plus line needs a place too: 4 becomes 2 and 2. With
    // strips only one line is shown, and the rest are counted in the plus line.
    const Case cases[] = {
        {4, false, 2, 2}, {3, false, 3, 0}, {3, true, 1, 2},
        {1, true, 1, 0},  {0, true, 0, 0},  {2, true, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + (c.strips ? " with strips" : ""));
        const Well w = well_lines(c.lines, c.strips);
        EXPECT_EQ(w.shown, c.shown);
        EXPECT_EQ(w.more, c.more);
    }
}

TEST(WareRows, LikeRowsAddUpAndHeroRowsStandAlone) {
    const List in =
        rows({R"({"type":"diamond","amount":100})", R"({"type":"skill","item":"skill_s01","amount":1})",
              R"({"type":"diamond","amount":100})", R"({"type":"diamond","amount":50})",
              R"({"type":"skill","item":"skill_s01","amount":1})", R"({"type":"look","item":"a"})",
              R"({"type":"look","item":"a"})", R"({"type":"skill_ticket"})",
              R"({"type":"skill_ticket","amount":2})", R"({"type":"stone","item":"x","amount":1})",
              R"({"type":"stone","item":"y","amount":1})"});
    const List out = _merge(in);
    // Eleven rows go in. Three diamond rows become one of 100 + 100 + 50, and two ticket rows
    // become one of 1 + 2, so three rows vanish and eight are left. A merged row stays where its
    // first part stood. The assert also guards the fixed indexes below.
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(json::whole(out[0].as_object(), "amount"), 250);
    EXPECT_EQ(json::text(out[1].as_object(), "type"), "skill");
    EXPECT_EQ(json::text(out[2].as_object(), "type"), "skill") << "hero rows keep a line each";
    EXPECT_EQ(json::text(out[3].as_object(), "type"), "look");
    EXPECT_EQ(json::text(out[4].as_object(), "type"), "look");
    EXPECT_EQ(json::whole(out[5].as_object(), "amount"), 3) << "a missing amount counts as 1";
    EXPECT_EQ(json::text(out[6].as_object(), "item"), "x");
    EXPECT_EQ(json::text(out[7].as_object(), "item"), "y") << "another item is another line";
    // Sums must be made on copies: the caller's list still belongs to the offer, and a second
    // merge of a changed list would add the amounts again.
    EXPECT_EQ(json::whole(in[0].as_object(), "amount"), 100) << "the input is left unchanged";
}
