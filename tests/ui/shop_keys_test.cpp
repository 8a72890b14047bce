// The Ember Key tab and the pack detail windows: the pure placement, art, calendar and row choices
// in tables, then the tab and each window form built on the real game screen, headless, and the tab
// across the sizes players use.

#include "base/big_number.h"
#include "base/clock.h"
#include "engine/containers.h"
#include "engine/resources.h"
#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game_run.h"
#include "screens/shop/shop_packs.h"
#include "screens/shop/shop_packs_detail.h"
#include "screens/shop/shop_packs_keys.h"
#include "shell/main_screen.h"
#include "shop/offers.h"
#include "shop_screen_test.h"
#include "sized_run.h"
#include "ui/window_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace game_run;
using namespace shop_packs;

namespace {

// Returns a copy, so the Dict outlives the temporary parse result it is read from.
Dict object(std::string_view text) {
    return json::parse_object(text).value.as_object();
}

// Siblings of one name are numbered from the second on ("Row", "Row2"); the name given is exact.
bool is_named(const Node &n, std::string_view name) {
    return n.given_name() == name;
}

// Walks the whole tree under root, root included, with a stack instead of recursion. The last
// child comes off the stack first, so the result is not in tree order; use children_named where
// the order counts. A node queued for freeing is left out, but its children are still visited.
std::vector<Node *> named(Node &root, std::string_view name) {
    std::vector<Node *> out;
    std::vector<Node *> todo{&root};
    while (!todo.empty()) {
        Node *n = todo.back();
        todo.pop_back();
        if (is_named(*n, name) && !n->queued_for_freeing())
            out.push_back(n);
        for (Node *c : n->children())
            todo.push_back(c);
    }
    return out;
}

// Looks one level down and matches the given name, so numbered siblings such as "Row2" are found
// under "Row". The layout tests compare the result by index with expected places.
std::vector<Node *> children_named(Node &parent, std::string_view name) {
    return parent.children_given(name);
}

// Null means either that no node was found or that the node found is not a Label, so tests assert
// on it before they rely on the text.
Label *label_in(Node &root, std::string_view name) {
    return dynamic_cast<Label *>(root.find(name));
}

} // namespace

// Slots are compared whole, place and both sizes together, so a change to any one number of the
// layout fails here.
TEST(ShopKeysPure, RewardLinesStandSideBySideOrShareTheColumn) {
    struct Case {
        int count;
        std::vector<LineSlot> slots;
    };
    // Two lines stand side by side: the first ends at 12 + 104 = 116 and the second starts at 117.
    // Four lines share the column instead, 35 high each, from 68 down to 173 + 35 = 208, which is
    // 140 in all.
    const Case cases[] = {
        {0, {}},
        {1, {{Rect2(12, 94, 150, 40), 36, 26}}},
        {2, {{Rect2(12, 94, 104, 40), 36, 26}, {Rect2(117, 94, 104, 40), 36, 26}}},
        {4,
         {{Rect2(12, 68, 150, 35), 30, 24},
          {Rect2(12, 103, 150, 35), 30, 24},
          {Rect2(12, 138, 150, 35), 30, 24},
          {Rect2(12, 173, 150, 35), 30, 24}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(key_reward_slots(c.count), c.slots);
    }
    // Three lines split the same 140 column into steps of about 46.7. The line itself stops at 36
    // and leaves a gap below it, whereas the four-line step of 35 is under that cap and the lines
    // touch.
    const std::vector<LineSlot> three = key_reward_slots(3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_FLOAT_EQ(three[1].rect.position.y - three[0].rect.position.y, 140.0f / 3);
    EXPECT_FLOAT_EQ(three[0].rect.size.y, 36) << "a line is at most 36 high";
}

// Glow and art are looked up apart: the glow is read from the whole offer, the art file from the
// id alone.
TEST(ShopKeysPure, ChestsTakeTheirOwnArtAndGlowElseTheirKindAndPeriod) {
    struct Case {
        const char *offer;
        uint32_t glow;
        std::string art;
    };
    // The first three offers share kind and period yet expect three different glows, so the id has
    // to count before those fields do. The last three expect an empty file name but still a glow,
    // which means a chest without its own picture must not lose its light.
    const Case cases[] = {
        {R"({"id":"key_diamond_box","kind":"key_shop","period":"day"})", 0x5ab0ff,
         "assets/presentation/offers/flow_b/chest_ice_diamond.png"},
        {R"({"id":"key_jade_box","kind":"key_shop","period":"day"})", 0x40e080,
         "assets/presentation/offers/flow_b/chest_jade_green.png"},
        {R"({"id":"key_element_box","kind":"key_shop","period":"day"})", 0xe8702a, ""},
        {R"({"id":"key_other","kind":"key_shop","period":"week"})", 0x4d9df0, ""},
        {R"({"id":"key_plain","kind":"key_shop","theme":"water"})", 0x3f8ae6, ""},
    };
    for (const Case &c : cases) {
        const Dict offer = object(c.offer);
        SCOPED_TRACE(json::text(offer, "id"));
        EXPECT_EQ(key_glow_rgb(offer), c.glow);
        EXPECT_EQ(key_art_file(json::text(offer, "id")), c.art);
    }
}

// The samples run from the middle straight to the right edge. At 0.45 of the radius the alpha is
// 0.55, which is 1 - 0.45, as an even fall gives. The 0.03 slack takes up the rounding to whole
// pixels. Red stays at full in the centre, so the fade there is carried by alpha.
TEST(ShopKeysPure, TheSoftGlowFadesFromTheCentreToTheRim) {
    const Image glow = soft_glow_image();
    ASSERT_EQ(glow.width(), SOFT_GLOW_SIDE);
    const int c = SOFT_GLOW_SIDE / 2;
    EXPECT_NEAR(glow.get_pixel(c, c).a, 1.0f, 0.03f);
    EXPECT_NEAR(glow.get_pixel(c + int(0.45f * c), c).a, 0.55f, 0.03f);
    EXPECT_NEAR(glow.get_pixel(SOFT_GLOW_SIDE - 1, c).a, 0.0f, 0.03f);
    EXPECT_EQ(glow.get_pixel(0, 0).a, 0.0f) << "the corners lie past the rim";
    EXPECT_EQ(glow.get_pixel(c, c).r, 1.0f);
}

// The form and the rows are worked out from the offer's fields alone, so these cases need no game
// and no screen.
TEST(ShopPackDetailPure, EachPackGetsItsFormAndItsRows) {
    struct Case {
        const char *offer;
        DetailForm form;
        std::vector<std::string_view> rows;
    };
    // Pack a has three rewards and a fund of two steps, and lists 3 + 2 rows because the step at
    // stage 40 adds none. Daily rewards alone keep the List form (b), rewards and daily rewards
    // together make a Card (c), and ad_free wins over that pair (d). An entry that is not an
    // object is skipped without losing the one after it (e).
    const Case cases[] = {
        {R"({"id":"a","rewards":[{"type":"diamond","amount":1},{"type":"gold","amount":2},{"type":"hollow_jade","amount":3}],
            "stage_rewards":[{"stage":20,"rewards":[{"type":"diamond","amount":5},{"type":"gold","amount":6}]},
                             {"stage":40,"rewards":[{"type":"diamond","amount":7}]}]})",
         DetailForm::List,
         {"PackDetailRow", "PackDetailRow", "PackDetailRow", "PackDetailFund", "PackDetailFund"}},
        {R"({"id":"b","daily_rewards":[{"type":"diamond","amount":60},{"type":"skill_ticket","amount":1}],"daily_days":7})",
         DetailForm::List,
         {"PackDetailDaily", "PackDetailDaily"}},
        {R"({"id":"c","rewards":[{"type":"diamond","amount":300}],"daily_rewards":[{"type":"diamond","amount":100}]})",
         DetailForm::Card,
         {"PackDetailRow", "PackDetailDaily"}},
        {R"({"id":"d","ad_free":true,"rewards":[{"type":"diamond","amount":300}],"daily_rewards":[{"type":"diamond","amount":1}]})",
         DetailForm::AdFree,
         {"PackDetailRow", "PackDetailDaily"}},
        {R"({"id":"e","rewards":["broken",{"type":"gold","amount":2}]})",
         DetailForm::List,
         {"PackDetailRow"}},
    };
    for (const Case &c : cases) {
        const Dict offer = object(c.offer);
        SCOPED_TRACE(json::text(offer, "id"));
        EXPECT_EQ(detail_form(offer), c.form);
        std::vector<std::string_view> rows;
        for (const DetailRow &r : detail_rows(offer))
            rows.push_back(r.node);
        EXPECT_EQ(rows, c.rows);
    }
    // Index 3 is the first row after pack a's three plain rewards. Its amount is 5, from stage 20;
    // a 7 here would mean the later step was taken.
    const std::vector<DetailRow> fund = detail_rows(object(cases[0].offer));
    EXPECT_EQ(json::whole(fund[3].reward, "amount", 0), 5) << "the first fund step's rewards";
}

// A reward with no amount counts as one. The mantle is compared with amount_text instead of a
// fixed string, so this holds the two functions together and leaves the wording to amount_text.
TEST(ShopPackDetailPure, AmountsAndCalendarRows) {
    EXPECT_EQ(reward_amount(object(R"({"type":"diamond","amount":1200})")), "x1,200");
    EXPECT_EQ(reward_amount(object(R"({"type":"gold"})")), "x1");
    EXPECT_EQ(reward_amount(object(R"({"type":"diamond","amount":1234567})")), "x1,234,567");
    const Dict mantle = object(R"({"type":"mantle","item":"none_such","amount":1})");
    EXPECT_EQ(reward_amount(mantle), amount_text(mantle));

    struct Case {
        int64_t days;
        std::vector<int> rows;
    };
    // A row holds up to 15 days and the last row takes what is left, so 16 gives 15 and 1. Zero or
    // negative days give no rows at all.
    const Case cases[] = {{30, {15, 15}}, {7, {7}}, {15, {15}}, {16, {15, 1}}, {1, {1}}, {0, {}}, {-3, {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(calendar_rows(c.days), c.rows);
    }
}

// The return value tells two cases apart: -1 when the pack has no payment entry, 0 when it has one
// from which nothing has been sent yet.
TEST(ShopPackDetailPure, SentDaysAreTheLastPaymentEntryOfThePack) {
    struct Case {
        const char *state;
        int64_t sent;
    };
    // With two entries for card_30 the later one counts, so 30 followed by 5 gives 5, and the
    // week_card entry between them is passed over. An entry without "sent" reads as 0, and a list
    // item that is not an object is ignored.
    const Case cases[] = {
        {R"({})", -1},
        {R"({"drip":[{"id":"week_card","sent":3}]})", -1},
        {R"({"drip":[{"id":"card_30","sent":0}]})", 0},
        {R"({"drip":[{"id":"card_30","sent":30},{"id":"week_card","sent":2},{"id":"card_30","sent":5}]})", 5},
        {R"({"drip":["junk",{"id":"card_30"}]})", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(sent_days(object(c.state), "card_30"), c.sent);
    }
}

// A pack's mileage is shown in one of two places, and adfree_tiles and adfree_key_line have to
// agree on which. If they drifted apart the keys would appear twice or not at all.
TEST(ShopPackDetailPure, TheRemoveAdsPackShowsItsKeysAsATileOrBesideThePrice) {
    const Dict plain =
        object(R"({"id":"r","ad_free":true,"mileage":50,"rewards":[{"type":"diamond","amount":300}]})");
    std::vector<AdFreeTile::Kind> kinds;
    for (const AdFreeTile &t : adfree_tiles(plain))
        kinds.push_back(t.kind);
    EXPECT_EQ(kinds, (std::vector<AdFreeTile::Kind>{AdFreeTile::Reward, AdFreeTile::Keys}));
    // The key tile carries a made-up reward: the offer lists no ember_key, so the tile's type is
    // set for it and its amount of 50 comes from mileage.
    EXPECT_EQ(json::whole(adfree_tiles(plain)[1].reward, "amount", 0), 50);
    EXPECT_EQ(json::text(adfree_tiles(plain)[1].reward, "type"), "ember_key");
    EXPECT_FALSE(adfree_key_line(plain));

    // Here the daily reward takes the second tile, so the keys move to the line beside the price.
    // The mileage is the same 50 as before; the daily rewards alone make the difference.
    const Dict daily =
        object(R"({"id":"r","ad_free":true,"mileage":50,"rewards":[{"type":"diamond","amount":300}],
        "daily_rewards":[{"type":"diamond","amount":20}],"daily_days":30})");
    kinds.clear();
    for (const AdFreeTile &t : adfree_tiles(daily))
        kinds.push_back(t.kind);
    EXPECT_EQ(kinds, (std::vector<AdFreeTile::Kind>{AdFreeTile::Reward, AdFreeTile::Daily}));
    EXPECT_TRUE(adfree_key_line(daily));

    // With no mileage there is neither a key tile nor a key line, and the single reward is the one
    // tile left.
    const Dict keyless = object(R"({"id":"r","ad_free":true,"rewards":[{"type":"diamond","amount":300}]})");
    EXPECT_EQ(adfree_tiles(keyless).size(), 1u);
    EXPECT_FALSE(adfree_key_line(keyless));
}

// Builds the key tab on a bare page of its own on the game screen, so the tests reach the cards
// without going through the shop window.
class ShopKeys : public ShopScreenTest {
protected:
    // The page is a child of the screen and fills it. The tests hold plain references to it and do
    // not free it.
    VBoxContainer &page() {
        auto *p = host().make_child<VBoxContainer>("KeysTestPage");
        p->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        return *p;
    }
    // The tab is built from the game state as it stands at the call, so keys and purchases have to
    // be set up first. The two frames let the containers lay out their children before a test
    // reads sizes.
    VBoxContainer &keys_tab() {
        VBoxContainer &p = page();
        build_keys(host(), p);
        run_->frames(2);
        return p;
    }
    // Null when the chest has no cell in the grid, which the tests use to tell a hidden chest from
    // a sold out one.
    Control *cell(Node &root, const std::string &id) {
        return dynamic_cast<Control *>(root.find("KeyCell_" + id));
    }
};

TEST_F(ShopKeys, TheTabShowsTheBalanceTheHelpAndACardForEveryOpenChest) {
    // The amount has to cover the dearest chest in the list, since each buy button below is
    // expected to be enabled.
    hold_keys(1250);
    VBoxContainer &tab = keys_tab();
    Node *balance = tab.find("KeyBalance");
    ASSERT_TRUE(balance);
    ASSERT_TRUE(label_in(*balance, "KeyBalanceAmount"));
    EXPECT_EQ(label_in(*balance, "KeyBalanceAmount")->text(), BigNumber::short_text(1250));
    auto *icon = dynamic_cast<Control *>(balance->find("KeyBalanceIcon"));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->tooltip, "Ember Keys");
    Node *help = balance->find("KeysHelp");
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->find("WindowHelp")) << "the \"?\" help button";

    auto *grid = dynamic_cast<GridContainer *>(tab.find("KeyShopGrid"));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->columns(), 2);
    // The expected ids come from the same shop list and state, so a new chest in the game data is
    // checked without a change here. The assert that the list is not empty keeps the loop from
    // passing without looking at anything.
    const std::vector<std::string> ids = offers::shop_list(game(), {"key_shop"});
    ASSERT_FALSE(ids.empty());
    ASSERT_EQ(grid->child_count(), int(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        EXPECT_EQ(grid->children()[i]->name(), "KeyCell_" + ids[i]) << "in list order";
        Control *c = cell(tab, ids[i]);
        ASSERT_TRUE(c);
        Control *card = dynamic_cast<Control *>(c->find("PackCard_" + ids[i]));
        ASSERT_TRUE(card);
        EXPECT_GE(card->size().y, KEY_CARD_H);
        ASSERT_TRUE(label_in(*c, "KeyClock"));
        EXPECT_TRUE(label_in(*c, "KeyClock")->text().starts_with("Renews in")) << "the daily chests renew";
        // Title, limit and number of reward lines are compared with the offer itself, so what the
        // card shows is tied to the data and not to fixed text.
        const Dict &offer = offers::offer(game(), ids[i]);
        ASSERT_TRUE(label_in(*c, "WareTitle"));
        EXPECT_EQ(label_in(*c, "WareTitle")->text(), json::text(offer, "name"));
        ASSERT_TRUE(c->find("KeyLimitBand"));
        EXPECT_EQ(label_in(*c->find("KeyLimitBand"), "KeyLimitText")->text(), limit_text(game(), offer));
        EXPECT_EQ(named(*c, "WarePill").size(), json::list(offer, "rewards").size());
        for (Node *amount : named(*c, "WarePillAmount"))
            EXPECT_GT(dynamic_cast<Control *>(amount)->size().x, 0) << "the amount has room";
        auto *buy = dynamic_cast<Button *>(c->find("OfferBuy_" + ids[i]));
        ASSERT_TRUE(buy);
        EXPECT_EQ(buy->size(), Vec2(196, 59));
        EXPECT_FALSE(buy->disabled()) << "1,250 keys buy any chest";
        auto *cost = label_in(*buy, "OfferKeyAmount");
        ASSERT_TRUE(cost);
        EXPECT_EQ(cost->theme_font_size("font_size"), 28);
        // Looks at the button's direct children. A label may exist there as long as it is hidden
        // or empty, because the price is already shown by OfferKeyAmount.
        for (Node *n : buy->children())
            if (auto *other = dynamic_cast<Label *>(n))
                EXPECT_FALSE(other->is_visible_in_tree() && !other->text().empty())
                    << other->name() << " shows the cost a second time";
        // Everything on the card stands inside it: art, glow, lines, the button and the band.
        const Rect2 cr = card->global_rect();
        // Global rectangles are compared, so the parts and the card are measured in the same
        // space. Half a unit of slack on each side absorbs rounding in the layout. Children that
        // are not controls have no rectangle and are passed over.
        for (Node *n : card->find("KeyCardBody")->children()) {
            auto *part = dynamic_cast<Control *>(n);
            if (!part)
                continue;
            const Rect2 pr = part->global_rect();
            EXPECT_GE(pr.position.x, cr.position.x - 0.5f) << n->name();
            EXPECT_GE(pr.position.y, cr.position.y - 0.5f) << n->name();
            EXPECT_LE(pr.position.x + pr.size.x, cr.position.x + cr.size.x + 0.5f) << n->name();
            EXPECT_LE(pr.position.y + pr.size.y, cr.position.y + cr.size.y + 0.5f) << n->name();
        }
    }
    EXPECT_EQ(label_in(*cell(tab, "key_diamond_box"), "KeyLimitText")->text(), "Today 0/3");
}

// Two reasons for a disabled button are kept apart. A sold out chest has dimmed art and says so on
// the button, while a chest the player cannot afford keeps its full colours and explains itself in
// the tooltip.
TEST_F(ShopKeys, ABoughtUpChestStaysGreyWithItsLimitAndTooFewKeysDisableTheButton) {
    // The order matters: 1000 keys pay for the three purchases that use up the daily limit, then
    // the balance drops to 10 so the jade chest is out of reach. The tab is built last because it
    // has to show both.
    hold_keys(1000);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(json::flag(offers::buy(game(), "key_diamond_box"), "ok")) << i;
    hold_keys(10);
    VBoxContainer &tab = keys_tab();
    Control *sold = cell(tab, "key_diamond_box");
    ASSERT_TRUE(sold) << "a daily chest bought up for the day stays in the grid";
    auto *art = dynamic_cast<Control *>(sold->find("KeyArt"));
    ASSERT_TRUE(art);
    EXPECT_FLOAT_EQ(art->modulate().r, KEY_DIM);
    EXPECT_EQ(label_in(*sold, "KeyLimitText")->text(), "Today 3/3");
    auto *button = dynamic_cast<Button *>(sold->find("OfferBuy_key_diamond_box"));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->disabled());
    EXPECT_EQ(label_in(*button, "OfferKeyAmount")->text(), "Sold out");

    Control *open = cell(tab, "key_jade_box");
    ASSERT_TRUE(open);
    EXPECT_FLOAT_EQ(dynamic_cast<Control *>(open->find("KeyArt"))->modulate().r, 1.0f);
    auto *short_of_keys = dynamic_cast<Button *>(open->find("OfferBuy_key_jade_box"));
    EXPECT_TRUE(short_of_keys->disabled());
    EXPECT_EQ(short_of_keys->tooltip, "Not enough Ember Keys.");
}

TEST_F(ShopKeys, ACardLaysOutOneTwoOrFourRewardLines) {
    struct Case {
        int rewards;
        float width;
        std::vector<Vec2> at;
    };
    // Three rewards are missing here on purpose of scope: their step is a fraction and is checked
    // with the pure slots. The places are the slot positions again, this time read from the built
    // pills.
    const Case cases[] = {
        {1, 150, {Vec2(12, 94)}},
        {2, 104, {Vec2(12, 94), Vec2(117, 94)}},
        {4, 150, {Vec2(12, 68), Vec2(12, 103), Vec2(12, 138), Vec2(12, 173)}},
    };
    VBoxContainer &p = page();
    GridContainer *grid = p.make_child<GridContainer>("KeysTestGrid");
    grid->set_columns(2);
    grid->set_h_size_flags(EXPAND_FILL);
    for (const Case &c : cases) {
        // The offer has neither a period nor a limit, which is why both the clock and the limit
        // text are expected to be empty further down.
        Dict offer = object(R"({"kind":"key_shop","name":"Test Chest","cost":{"amount":5}})");
        // The id carries the reward count, so each card can be found again by name after all three
        // have been laid out together.
        offer["id"] = "key_test_" + std::to_string(c.rewards);
        List rewards;
        for (int i = 0; i < c.rewards; ++i)
            rewards.push_back(Dict{{"type", "gold"}, {"amount", 100 * (i + 1)}});
        offer["rewards"] = rewards;
        key_card(host(), *grid, offer);
    }
    run_->frames(2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rewards);
        Control *card = dynamic_cast<Control *>(grid->find("PackCard_key_test_" + std::to_string(c.rewards)));
        ASSERT_TRUE(card);
        Node *body = card->find("KeyCardBody");
        // The pills are taken as direct children because each index is matched with an expected
        // place; the tree walk in named would return them in another order.
        const std::vector<Node *> pills = children_named(*body, "WarePill");
        ASSERT_EQ(pills.size(), c.at.size());
        for (size_t i = 0; i < pills.size(); ++i) {
            auto *pill = dynamic_cast<Control *>(pills[i]);
            EXPECT_EQ(pill->position(), c.at[i]);
            EXPECT_FLOAT_EQ(pill->size().x, c.width);
            EXPECT_FALSE(pill->tooltip.empty()) << "the reward's name";
            EXPECT_TRUE(pill->has_meta(window_kit::INSPECT_REWARD));
        }
        EXPECT_EQ(label_in(*card, "KeyClock")->text(), "") << "no period and no window: no clock";
        EXPECT_EQ(label_in(*card, "KeyLimitText")->text(), "") << "no limit";
    }
}

// The refresh has to work on a tab that is already built: it rewrites the text of the same label,
// so the pointer taken at the start stays good throughout.
TEST_F(ShopKeys, ClocksAreRecomputedByTheRefreshAndATapOpensTheDetail) {
    VBoxContainer &tab = keys_tab();
    Label *clock = label_in(*cell(tab, "key_diamond_box"), "KeyClock");
    ASSERT_TRUE(clock);
    const std::string before = clock->text();
    // Overwriting the text first proves that the refresh writes it. Without this step the next
    // check would pass even if the refresh did nothing, as the time has not moved yet.
    clock->set_text("stale");
    refresh_key_clocks(host(), tab);
    EXPECT_EQ(clock->text(), before);
    // Three hours are 10,800,000 milliseconds. The test's own clock is moved, so there is no
    // waiting and the result does not hang on the time of day the test runs.
    clock_.advance_ms(3 * 3600 * 1000.0);
    refresh_key_clocks(host(), tab);
    EXPECT_EQ(clock->text(), key_clock_text(game(), offers::offer(game(), "key_diamond_box")));
    EXPECT_NE(clock->text(), before) << "three hours on";

    EXPECT_EQ(host().overlay(), nullptr) << "nothing covers the tab";
    // The quest tracker stands over the middle of the screen; the tab is a test page under it.
    if (auto *tracker = run_->find("GuideTracker"))
        tracker->set_visible(false);
    run_->tap("PackCard_key_diamond_box");
    run_->frames(2);
    ASSERT_TRUE(host().find("PackDetail")) << "a tap on the card opens the chest's detail";
    EXPECT_TRUE(host().find("PackDetailRow"));
}

TEST_F(ShopKeys, TheRewardLineShowsItsIconAmountAndName) {
    // The last value turns has_reward on, which is what makes the line open for inspection.
    LineRow row{std::string(offers::DIAMOND_ICON), "1.2K", "Diamonds",
                object(R"({"type":"diamond","amount":1200})"), true};
    auto line = _reward_line(host(), row, true);
    EXPECT_EQ(line->name(), "PackRewardRow");
    EXPECT_EQ(line->tooltip, "Diamonds");
    ASSERT_TRUE(label_in(*line, "PackRewardAmount"));
    EXPECT_EQ(label_in(*line, "PackRewardAmount")->text(), "1.2K");
    auto *icon = dynamic_cast<Control *>(line->find("PackRewardIcon"));
    ASSERT_TRUE(icon);
    EXPECT_FLOAT_EQ(icon->modulate().r, KEY_DIM);
    EXPECT_TRUE(line->has_meta(window_kit::INSPECT_REWARD));
    // The row still holds its reward, so the missing inspect mark shows that the flag decides and
    // not the contents. The last argument changes from true to false as well, which brings the
    // icon back from KEY_DIM to full brightness.
    row.has_reward = false;
    auto plain = _reward_line(host(), row, false);
    EXPECT_FALSE(plain->has_meta(window_kit::INSPECT_REWARD));
    EXPECT_FLOAT_EQ(dynamic_cast<Control *>(plain->find("PackRewardIcon"))->modulate().r, 1.0f);
}

// One pack has plain rewards and the other has none, so both kinds of row are seen in a built
// window. The fund rows are counted against fund_rows instead of a fixed number.
TEST_F(ShopKeys, TheListWindowRowsEveryRewardAndTheFirstFundStep) {
    struct Case {
        const char *id;
        size_t rows;
    };
    const Case cases[] = {{"key_support_chest", 2}, {"growth_fund", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const Dict &offer = offers::offer(game(), c.id);
        ASSERT_FALSE(offer.empty());
        pack_detail(host(), c.id);
        run_->frames(2);
        Node *window = host().find("PackDetail");
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->find("PackDetailArt"));
        Node *list = window->find("PackDetailList");
        ASSERT_TRUE(list);
        EXPECT_EQ(children_named(*list, "PackDetailRow").size(), c.rows);
        EXPECT_EQ(children_named(*list, "PackDetailFund").size(), fund_rows(offer).size());
        for (Node *row : children_named(*list, "PackDetailFund"))
            EXPECT_EQ(label_in(*row, "PackDetailName")->text(), fund_caption(offer));
        EXPECT_TRUE(window->find("PackDetailFooter")->find("OfferBuy_" + std::string(c.id)));
        // The window has to be gone before the next case, or the search for PackDetail could find
        // the old one. The frames after the close give it time to be taken down.
        host()._close_modal();
        run_->frames(2);
    }
}

// Runs the calendar at no payment, at a payment of nothing, partway and at the end, and expects
// the ticks to follow the count exactly.
TEST_F(ShopKeys, AThirtyDayCardChecksTheDaysAlreadySent) {
    struct Case {
        int64_t sent;
        int checked;
    };
    const Case cases[] = {{-1, 0}, {0, 0}, {5, 5}, {30, 30}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sent);
        Dict &state = game().state().rec_mut(offers::KEY);
        // The list is replaced in each case, so nothing carries over from the one before. A sent
        // value of -1 stands for no payment entry and writes an empty list.
        state["drip"] = c.sent < 0 ? List{} : List{Dict{{"id", "card_30"}, {"sent", c.sent}}};
        pack_detail(host(), "card_30");
        run_->frames(3);
        Node *cal = host().find("PackDetailCalendar");
        ASSERT_TRUE(cal);
        const std::vector<Node *> days = children_named(*cal, "PackDetailDay");
        ASSERT_EQ(days.size(), 30u);
        // Days in one row share the same y, so counting those level with the first day gives the
        // length of the first row. With 30 days, 15 there leaves 15 for the second.
        float first_row_y = dynamic_cast<Control *>(days[0])->position().y;
        int on_first_row = 0, checked = 0;
        for (size_t i = 0; i < days.size(); ++i) {
            auto *day = dynamic_cast<Control *>(days[i]);
            if (day->position().y == first_row_y)
                ++on_first_row;
            EXPECT_EQ(label_in(*day, "PackDetailDayNumber")->text(), std::to_string(i + 1));
            const bool check = day->find("PackDetailDayCheck") != nullptr;
            // Days are numbered from 1 while the index starts at 0. With 5 sent, indexes 0 to 4
            // are ticked, which are days 1 to 5, and day 6 is not. The flag then adds one to the
            // total when it is set.
            EXPECT_EQ(check, int64_t(i + 1) <= c.sent);
            checked += check;
        }
        EXPECT_EQ(on_first_row, 15) << "two rows of 15";
        EXPECT_EQ(checked, c.checked);
        EXPECT_EQ(label_in(*cal, "PackDetailCalendarTitle")->text(), "30-day claim calendar");
        EXPECT_TRUE(host().find("PackDetailNow"));
        EXPECT_TRUE(host().find("PackDetailEvery"));
        EXPECT_TRUE(host().find("PriceGlowRim"));
        EXPECT_TRUE(host().find("PackDetailKeys")) << "the card brings Ember Keys";
        Node *foot = host().find("PackDetailFooter");
        ASSERT_TRUE(foot);
        EXPECT_TRUE(foot->find("OfferBuy_card_30"));
        Button *close = host().modal_close();
        ASSERT_TRUE(close);
        EXPECT_EQ(close->parent()->name(), CANVAS) << "the close button stands on the canvas";
        host()._close_modal();
        run_->frames(2);
    }
}

// This pack has no daily rewards, so its keys take the second tile. The test follows the same
// choice as the pure tile test, but through the window opened by id.
TEST_F(ShopKeys, TheRemoveAdsWindowShowsItsRewardAndKeyTilesAndItsPrice) {
    pack_detail(host(), "remove_ads");
    run_->frames(3);
    Node *canvas = host().find(CANVAS);
    ASSERT_TRUE(canvas);
    EXPECT_TRUE(canvas->find("OfferFrame"));
    EXPECT_TRUE(canvas->find("OfferFrame")->find("OfferShine"));
    EXPECT_TRUE(canvas->find("OfferKeyArt"));
    ASSERT_TRUE(label_in(*canvas, "PackNoAdsLabel"));
    EXPECT_EQ(label_in(*canvas, "PackNoAdsLabel")->text(), NO_ADS_LINE);
    const Dict &offer = offers::offer(game(), "remove_ads");
    const std::vector<Node *> tiles = children_named(*canvas, "OfferTile");
    // The first count ties the window to adfree_tiles; the second pins the number, so the two
    // cannot change together unseen and tiles[1] is known to exist.
    ASSERT_EQ(tiles.size(), adfree_tiles(offer).size());
    ASSERT_EQ(tiles.size(), 2u) << "the diamonds and the Ember Keys";
    EXPECT_EQ(label_in(*tiles[1], "OfferTileCount")->text(), "+50");
    EXPECT_EQ(label_in(*tiles[1], "OfferTileName")->text(), "Ember Keys");
    auto *buy = dynamic_cast<Button *>(canvas->find("OfferBuy_remove_ads"));
    ASSERT_TRUE(buy);
    EXPECT_EQ(buy->size(), Vec2(281, 90));
    EXPECT_FALSE(canvas->find("OfferKeys")) << "the keys are a tile, not a line beside the price";
}

// Both the window and the overlay are checked, because a cover left up without a window would
// still lie over the screen.
TEST_F(ShopKeys, AnUnknownPackOpensNothing) {
    pack_detail(host(), "no_such_pack");
    run_->frames(1);
    EXPECT_FALSE(host().find("PackDetail"));
    EXPECT_EQ(host().overlay(), nullptr);
}

// Each size gets its own phone and its own character, so no layout is carried from one size to the
// next.
TEST(ShopKeysSizes, TheTabFitsAcrossTheScreenAtEverySize) {
    for (const Vec2i pixels : sized_run::PLAYER_SIZES) {
        SCOPED_TRACE(std::to_string(pixels.x) + "x" + std::to_string(pixels.y));
        sized_run::Phone phone(pixels);
        phone.make_character();
        // The tab stands in a scroll container and may run past the bottom of the screen, so the
        // checks below measure the left and right edges and leave the height alone.
        auto *scroll = phone.screen().make_child<ScrollContainer>("KeysTestScroll");
        scroll->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        auto *tab = scroll->make_child<VBoxContainer>("KeysTestPage");
        tab->set_h_size_flags(EXPAND_FILL);
        build_keys(phone.screen(), *tab);
        phone.frames(4);
        const float width = phone.screen().size().x;
        const std::vector<std::string> ids = offers::shop_list(phone.game(), {"key_shop"});
        ASSERT_FALSE(ids.empty());
        for (const std::string &id : ids) {
            SCOPED_TRACE(id);
            auto *card = phone.find("PackCard_" + id);
            ASSERT_TRUE(card);
            const Rect2 r = card->global_rect();
            EXPECT_GE(r.position.x, -0.5f);
            EXPECT_LE(r.position.x + r.size.x, width + 0.5f);
            auto *buy = phone.find("OfferBuy_" + id);
            ASSERT_TRUE(buy);
            const Rect2 b = buy->global_rect();
            EXPECT_GE(b.position.x, r.position.x - 0.5f);
            EXPECT_LE(b.position.x + b.size.x, r.position.x + r.size.x + 0.5f);
        }
        auto *balance = phone.find("KeyBalance");
        ASSERT_TRUE(balance);
        EXPECT_LE(balance->global_rect().position.x + balance->global_rect().size.x, width + 0.5f);
    }
}

// Reads the colours from a rendered picture, so it sees what the player sees and not just the
// modulate value that the headless test checks.
TEST(ShopKeysShot, ASoldOutChestShowsItsArtGreyed) {
    sized_run::Phone phone({720, 1280});
    phone.make_character();
    GameState &game = phone.game();
    game.state().rec_mut("wallets")["ember_key"] = 1000;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(json::flag(offers::buy(game, "key_diamond_box"), "ok")) << i;
    if (auto *tracker = phone.find("GuideTracker"))
        tracker->set_visible(false);
    // The backdrop is added before the scroll container and so is drawn under it. It hides the
    // game screen, which would otherwise show through around the cards.
    auto *back = phone.screen().make_child<ColorRect>("KeysTestBackdrop", Color::bytes(0x16, 0x10, 0x0c));
    back->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    auto *scroll = phone.screen().make_child<ScrollContainer>("KeysTestScroll");
    scroll->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    auto *tab = scroll->make_child<VBoxContainer>("KeysTestPage");
    tab->set_h_size_flags(EXPAND_FILL);
    build_keys(phone.screen(), *tab);
    phone.frames(6);
    const Image shot = phone.shot("shop_keys_tab");
    ASSERT_FALSE(shot.empty());
    // Layout positions are in screen units and the picture is in pixels, so each point is
    // multiplied by this. A picture twice as wide as the screen would give 2, and a centre at 100
    // would be read at pixel 200.
    const float scale = float(shot.width()) / phone.screen().size().x;
    // A lambda that returns a value cannot use ASSERT, so a missing picture is recorded with
    // EXPECT and an empty rectangle stands in, which keeps the rest from reading through a null
    // pointer.
    auto centre_of = [&](const std::string &id) {
        auto *art = dynamic_cast<Control *>(phone.find("KeyCell_" + id)->find("KeyArt"));
        EXPECT_TRUE(art);
        const Rect2 r = art ? art->global_rect() : Rect2();
        const Vec2 at = r.position + r.size * 0.5f;
        return shot.get_pixel(int(at.x * scale), int(at.y * scale));
    };
    // Both chests carry a bright gem on their lock, in the middle of the picture.
    const Color sold = centre_of("key_diamond_box");
    const Color open = centre_of("key_jade_box");
    // The strongest channel stands for brightness, so the two chests can be compared although
    // their gems differ in colour. The space between 0.7 and 0.85 keeps small rendering
    // differences from tipping either check.
    EXPECT_LT(std::max({sold.r, sold.g, sold.b}), 0.7f) << "the bought-up chest is greyed";
    EXPECT_GT(std::max({open.r, open.g, open.b}), 0.85f) << "an open chest keeps its colours";
}

TEST_F(ShopKeys, ACardWithThreeRewardsShowsTheFirstOnItsPlateAndTheSecondAsALine) {
    // The three amounts are easy to tell apart: 1200 belongs on the plate, 5000 on the second
    // line, and 77 must not turn up there. Three daily days also give a calendar of three cells
    // instead of the usual rows of 15.
    const Dict offer = object(R"({"id":"card_three","name":"Three Card","kind":"periodic","period":"month",
        "max_buy":1,"base_price_usd":4.99,"daily_days":3,
        "rewards":[{"type":"diamond","amount":1200},{"type":"gold","amount":5000},{"type":"hollow_jade","amount":77}],
        "daily_rewards":[{"type":"hollow_jade","amount":40}]})");
    // The offer is made up and not in the game's list, so it cannot be opened by id. The window is
    // made here and _card_detail fills the box it is given.
    VBoxContainer *box = window_kit::window(host(), "THREE CARD", std::string(DETAIL_NAME));
    ASSERT_TRUE(box);
    _card_detail(host(), offer, *box);
    run_->frames(3);
    Node *canvas = host().find(CANVAS);
    ASSERT_TRUE(canvas);
    ASSERT_TRUE(label_in(*canvas, "PackDetailNowAmount"));
    EXPECT_EQ(label_in(*canvas, "PackDetailNowAmount")->text(), "1,200");
    EXPECT_EQ(label_in(*canvas, "PackDetailEveryAmount")->text(), "40");
    ASSERT_TRUE(label_in(*canvas, "PackDetailSecond"));
    EXPECT_EQ(label_in(*canvas, "PackDetailSecond")->text(),
              "5,000 " + offers::reward_name(json::list(offer, "rewards")[1].as_object()));
    EXPECT_EQ(label_in(*canvas, "PackDetailForDays")->text(), "For 3 days");
    for (Node *n : named(*canvas, "PackDetailSecond"))
        EXPECT_EQ(dynamic_cast<Label *>(n)->text().find("77"), std::string::npos)
            << "the third is not listed";
    EXPECT_EQ(children_named(*canvas->find("PackDetailCalendar"), "PackDetailDay").size(), 3u);
    EXPECT_FALSE(canvas->find("PackDetailKeys")) << "no mileage, no Ember Key line";
}

// The counterpart of the remove_ads test: mileage together with daily rewards. The daily reward of
// 20 fills the second tile and the 80 keys move out of the tiles.
TEST_F(ShopKeys, ARemoveAdsPackWithDailyRewardsShowsItsKeysBesideThePrice) {
    const Dict offer = object(R"({"id":"quiet_daily","name":"Quiet Days","kind":"special","ad_free":true,
        "max_buy":1,"base_price_usd":9.99,"mileage":80,"daily_days":30,
        "rewards":[{"type":"diamond","amount":300}],"daily_rewards":[{"type":"diamond","amount":20}]})");
    // Takes the offer directly, and unlike _card_detail it is handed no box to fill.
    _adfree_detail(host(), offer);
    run_->frames(3);
    Node *canvas = host().find(CANVAS);
    ASSERT_TRUE(canvas);
    const std::vector<Node *> tiles = children_named(*canvas, "OfferTile");
    ASSERT_EQ(tiles.size(), 2u) << "the reward and the daily reward, no key tile";
    EXPECT_EQ(label_in(*tiles[1], "OfferTileName")->text(), "For 30 days");
    EXPECT_EQ(label_in(*tiles[1], "OfferTileCount")->text(), "+20");
    EXPECT_TRUE(tiles[1]->find("PackDetailCalendarBadge"));
    Node *keys = canvas->find("OfferKeys");
    ASSERT_TRUE(keys) << "the Ember Key line stands beside the price";
    auto *buy = dynamic_cast<Control *>(canvas->find("OfferBuy_quiet_daily"));
    ASSERT_TRUE(buy);
    // Beside means clear of the button: the left edge of the key line is at or past the button's
    // right edge, with no slack for an overlap.
    EXPECT_GE(dynamic_cast<Control *>(keys)->global_rect().position.x,
              buy->global_rect().position.x + buy->global_rect().size.x);
}
