// The window kit's taps on the real game screen, headless: the icon help card, tips and their
// placement, the explanations of reward chips and wallets, reward inspection by row type, and the
// modal on top of a node.

#include "ui/window_kit.h"

#include "game_run.h"
#include "shell/main_screen.h"
#include "support/screen_probe.h"
#include "ui/drag_scroll_surface.h"
#include "ui/icon_help.h"
#include "ui/scroll_tap_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace wk = window_kit;
using game_run::GameRun;
using game_run::Scratch;

constexpr const char *GOLD_ICON = "assets/presentation/ui/icons_px/currency_gold.png";

// The member order matters: run is built from data.str(), so data has to be constructed first and,
// by the reverse order of destruction, outlives the run that uses it. The constructor runs two
// frames before a test touches the screen.
struct TapsHost {
    Scratch data;
    GameRun run{data.str()};
    TapsHost() { run.frames(2); }
    MainScreen &screen() { return run.screen(); }
    VBoxContainer *window() { return wk::window(screen(), "KIT", "KitWindow"); }
    // The open cards: children of the host named IconHelp that stay.
    std::vector<Control *> cards() {
        std::vector<Control *> out;
        // A replaced or closed card can stay in the child list until it is really freed, so nodes
        // queued for freeing are skipped. That lets a test look at the cards straight after an
        // open or a tap, without running a frame first.
        for (Node *c : screen().children())
            if (c->name() == icon_help::NODE_NAME && !c->queued_for_freeing())
                out.push_back(static_cast<Control *>(c));
        return out;
    }
    std::string card_text(std::string_view name) {
        auto *l = cards().empty() ? nullptr : dynamic_cast<Label *>(cards().back()->find(name));
        return l ? l->text() : "<none>";
    }
    std::string window_name() { return screen().modal_box() ? screen().modal_box()->name() : "<none>"; }
};

TEST(IconHelp, OneCardAtATimeAtItsLayerOverTheHost) {
    TapsHost h;
    icon_help::open(h.screen(), GOLD_ICON, "Gold", "Spent on gear.");
    // The first card is still open here. The default Icon carries no picture, which the missing
    // art below depends on.
    Control *second = icon_help::open(h.screen(), wk::Icon(), "Diamonds", "Rare.");
    h.run.frames(1);
    ASSERT_EQ(h.cards().size(), 1u);
    EXPECT_EQ(h.cards()[0], second);
    EXPECT_EQ(second->parent(), &h.screen());
    EXPECT_EQ(second->z_index(), icon_help::LAYER);
    EXPECT_EQ(h.card_text("IconHelpTitle"), "Diamonds");
    EXPECT_EQ(h.card_text("IconHelpLine"), "Rare.");
    EXPECT_FALSE(second->find("IconHelpArt")) << "no icon, no art";
    EXPECT_EQ(icon_help::current(h.screen()), second);

    // Any tap closes it.
    h.run.tap("IconHelpDim");
    EXPECT_TRUE(h.cards().empty());
}

// The optional last argument is an item id. When the id is known, the card gains the item's name
// and its rows of details next to the title and line it was given.
TEST(IconHelp, AKnownItemShowsItsDetails) {
    TapsHost h;
    icon_help::open(h.screen(), GOLD_ICON, "Loot", "From the crypt.", "item_013");
    EXPECT_EQ(h.card_text("ItemName"), "Sentry's Blade");
    Control *card = h.cards().at(0);
    // The value label has the same name in each row, so the lookup goes through the row first and
    // then to the label inside it. Searching the whole card for "StatValue" could not tell rarity
    // from purpose.
    auto value_of = [&](std::string_view row) {
        Node *r = card->find(row);
        auto *v = r ? dynamic_cast<Label *>(r->find("StatValue")) : nullptr;
        return v ? v->text() : "<none>";
    };
    EXPECT_EQ(value_of("ItemRarity"), "Rare");
    EXPECT_EQ(value_of("ItemPurpose"), "Weapon");
    EXPECT_TRUE(card->find("IconHelpArt"));

    // An unknown id is no error: the card still opens, just without the details block. No frame
    // runs after this call, so at(0) must already be the new card.
    icon_help::open(h.screen(), GOLD_ICON, "Loot", "Nothing known.", "item_none");
    EXPECT_FALSE(h.cards().at(0)->find("ItemDetails"));
}

TEST(IconHelp, TilesExplainJadeAndStones) {
    // The wording is spelled out here on purpose, since the checks further down compare the card
    // with the same constants and would pass for whatever text they hold.
    EXPECT_EQ(icon_help::JADE, "Raises companion passives. Bosses drop it.");
    EXPECT_EQ(icon_help::STONE, "Element stone. Raises this companion's passives.");
    TapsHost h;
    VBoxContainer *box = h.window();
    auto *jade = box->add(icon_help::tile(h.screen(), "assets/presentation/icons/hollow_jade.png", "x3",
                                          "Hollow Jade", std::string(icon_help::JADE), "JadeTile"));
    box->add(icon_help::tile(h.screen(), "assets/presentation/icons/stones_element/tidestone.png", "12",
                             "Tidestone", std::string(icon_help::STONE), "StoneTile"));
    h.run.frames(2);
    EXPECT_EQ(static_cast<Label *>(jade->find("HelpTileAmount"))->text(), "x3");
    h.run.tap("JadeTile");
    EXPECT_EQ(h.card_text("IconHelpTitle"), "Hollow Jade");
    EXPECT_EQ(h.card_text("IconHelpLine"), std::string(icon_help::JADE));
    // The open card takes the next tap to close itself, so it has to go before the second tile can
    // be tapped.
    h.run.tap("IconHelpDim");
    h.run.tap("StoneTile");
    EXPECT_EQ(h.card_text("IconHelpLine"), std::string(icon_help::STONE));
}

// Both panels get the same size, icon and texts. The one difference is the TIP_AT_CONTROL mark, so
// any difference in placement comes from that mark.
TEST(WindowKitTips, ATipOpensTheCardInTheMiddleOrAtItsControl) {
    TapsHost h;
    VBoxContainer *box = h.window();
    auto *plain = box->make_child<PanelContainer>("PlainTip");
    plain->set_custom_minimum_size({200, 60});
    auto *placed = box->make_child<PanelContainer>("PlacedTip");
    placed->set_custom_minimum_size({200, 60});
    placed->set_meta(wk::TIP_AT_CONTROL, true);
    // wk::tip hands back the very control it was given, not a wrapper, and also sets the title as
    // the plain tooltip.
    EXPECT_EQ(&wk::tip(*plain, GOLD_ICON, "Gold", "Spent on gear."), plain);
    wk::tip(*placed, GOLD_ICON, "Gold", "Spent on gear.");
    EXPECT_EQ(plain->tooltip, "Gold");
    h.run.frames(2);

    h.run.tap("PlainTip");
    ASSERT_EQ(h.cards().size(), 1u);
    EXPECT_TRUE(h.cards()[0]->find("IconHelpCenter"));
    h.run.tap("IconHelpDim");

    h.run.tap("PlacedTip");
    ASSERT_EQ(h.cards().size(), 1u);
    // The card's rectangle is read after one more frame, so that its layout and placement have
    // been done.
    h.run.frames(1);
    const Rect2 at = placed->global_rect();
    const Rect2 card = static_cast<Control *>(h.cards()[0]->find("IconHelpCard"))->global_rect();
    // Either side is accepted, as long as the two do not overlap vertically. For a control from y
    // 300 to 360, the card must start at 360 or lower, or end at 300 or higher.
    EXPECT_TRUE(card.top() >= at.bottom() || card.bottom() <= at.top()) << "beside the control, not over it";
    // The card is centred on its control horizontally; less than one pixel of difference is
    // allowed for rounding.
    EXPECT_LT(std::abs(card.center().x - at.center().x), 1.0f);
}

TEST(WindowKitTips, ChipsAndWalletsExplainWhatTheyShow) {
    TapsHost h;
    VBoxContainer *box = h.window();
    // No title or text is passed with a chip. The explanation is found from the icon's path, which
    // is why the same call with an unknown path gives a chip that does nothing when tapped.
    auto *gold = box->add(wk::reward_chip(*box, GOLD_ICON, "1.2K"));
    gold->set_name("GoldChip");
    box->add(wk::reward_chip(*box, "assets/presentation/icons/unknown_thing.png", "3"))->set_name("OddChip");
    auto *inspected = box->add(wk::reward_chip(*box, GOLD_ICON, "50"));
    inspected->set_name("InspectedChip");
    wk::header_wallet(h.screen(), GOLD_ICON, 1234, "Gold", "GoldWallet");
    h.run.frames(2);

    h.run.tap("GoldChip");
    EXPECT_EQ(h.card_text("IconHelpTitle"), "Gold");
    EXPECT_NE(h.card_text("IconHelpLine"), "<none>");
    h.run.tap("IconHelpDim");

    h.run.tap("OddChip");
    EXPECT_TRUE(h.cards().empty()) << "an icon without an explanation explains nothing";

    // A wallet takes its title from the label argument and always explains itself with the line
    // "Owned" in this check, unlike a chip, whose line comes from its icon.
    h.run.tap("GoldWallet");
    EXPECT_EQ(h.card_text("IconHelpTitle"), "Gold");
    EXPECT_EQ(h.card_text("IconHelpLine"), "Owned");
    h.run.tap("IconHelpDim");

    // This chip already has the gold icon's explanation. Making it inspectable must win over that,
    // so the tap opens the information window and no card. It comes last because that window
    // replaces KitWindow along with the other chips.
    wk::inspectable(*inspected, Dict{{"type", "gold"}, {"amount", 50}});
    h.run.tap("InspectedChip");
    EXPECT_TRUE(h.cards().empty());
    EXPECT_EQ(h.window_name(), "RewardInfoWindow");
}

// Rows whose item is known go to the window for that kind of item. An unknown or missing item, or
// a type without a window of its own, ends in RewardInfoWindow, titled with the raw type; gold is
// the exception here and gets a proper name.
TEST(WindowKitInspect, EachRowTypeReachesTheScreenThatOwnsIt) {
    struct Case {
        const char *name;
        Dict row;
        std::string window;
        std::string title; // "" : not checked
    };
    const std::vector<Case> cases = {
        {"known skill",
         {{"type", "skill"}, {"item", "skill_22"}, {"amount", 1}},
         "SkillDetailWindow",
         "Fire Wave"},
        {"unknown skill", {{"type", "skill"}, {"item", "skill_nope"}}, "RewardInfoWindow", "skill"},
        {"spirit", {{"type", "spirit"}, {"item", "wick"}}, "SpiritPetDetail", ""},
        {"weapon", {{"type", "weapon"}, {"item", "weapon_3"}}, "EquipmentDetailWindow", ""},
        {"talisman", {{"type", "accessory"}, {"item", "accessory_2"}}, "EquipmentDetailWindow", ""},
        {"mantle", {{"type", "mantle"}, {"item", "mantle_ash"}}, "SealMantlesWindow", ""},
        {"mantle without an item", {{"type", "mantle"}}, "RewardInfoWindow", "mantle"},
        {"look that does not exist",
         {{"type", "look"}, {"item", "no_such_look"}},
         "RewardInfoWindow",
         "look"},
        {"gold", {{"type", "gold"}, {"amount", 1200}}, "RewardInfoWindow", "Gold"},
        {"an unknown type", {{"type", "letter"}, {"amount", 5}}, "RewardInfoWindow", "letter"},
    };
    TapsHost h;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh counter for each row, so one window's callback cannot hide another's missing
        // call.
        int backs = 0;
        wk::inspect(h.screen(), c.row, [&backs] { ++backs; });
        EXPECT_EQ(h.window_name(), c.window);
        if (!c.title.empty()) {
            EXPECT_EQ(h.screen().overlay_title(), c.title);
        }
        ASSERT_TRUE(ScreenProbe(h.screen()).modal_back());
        h.run.frames(1);
        h.run.tap("WindowClose");
        EXPECT_EQ(backs, 1) << "leaving runs the caller's back";
        // The callback only counts and opens nothing, so the loop closes what is left itself. The
        // next row then starts without a window, and this one is closed before the counter it
        // refers to goes out of scope.
        h.screen()._close_modal();
    }
}

TEST(WindowKitInspect, TheInformationWindowShowsTheAmountAndTheItem) {
    TapsHost h;
    wk::inspect(h.screen(), Dict{{"type", "letter"}, {"amount", 5}});
    auto *amount = h.run.find<Label>("RewardInfoAmount");
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->text(), "x5");
    // A type without art of its own takes the reward rows' fallback picture.
    EXPECT_TRUE(h.run.find("RewardInfoArt"));

    // An amount of 0 leaves out the amount label but keeps the art. The window from the call above
    // must be out of reach by now, or its "x5" label would still be found.
    wk::inspect(h.screen(), Dict{{"type", "gold"}, {"amount", 0}});
    EXPECT_FALSE(h.run.find("RewardInfoAmount"));
    EXPECT_TRUE(h.run.find("RewardInfoArt"));

    // With a known item the title is the item's name, not the type "chest", and the grade adds a
    // row of its own.
    wk::inspect(h.screen(), Dict{{"type", "chest"}, {"item", "item_002"}, {"amount", 1}, {"grade", 3}});
    EXPECT_EQ(h.screen().overlay_title(), "Chime Talisman");
    EXPECT_TRUE(h.run.find("ItemDetails"));
    EXPECT_TRUE(h.run.find("ItemGrade"));
}

TEST(WindowKitInspect, AnEmptyRowChangesNothing) {
    TapsHost h;
    VBoxContainer *box = h.window();
    auto *tile = box->make_child<PanelContainer>("Tile");
    // Pass is set beforehand so that a changed filter would show. The mark, the filter and the
    // child count together prove that an empty row leaves the control as it was.
    tile->set_mouse_filter(MouseFilter::Pass);
    wk::inspectable(*tile, Dict{});
    EXPECT_FALSE(tile->has_meta(wk::INSPECT_REWARD));
    EXPECT_EQ(tile->mouse_filter(), MouseFilter::Pass);
    EXPECT_EQ(tile->child_count(), 0);
    // The direct call follows the same rule: no reward, no new window, and the open one stays.
    wk::inspect(h.screen(), Dict{});
    EXPECT_EQ(h.window_name(), "KitWindow");
}

TEST(WindowKitInspect, AListCardsIconInspectsItsReward) {
    TapsHost h;
    VBoxContainer *box = h.window();
    wk::CardSpec spec;
    spec.name = "Prize";
    spec.icon = GOLD_ICON;
    spec.title = "Daily prize";
    // The reward belongs to the icon, not to the card. Its amount of 300 must travel through the
    // icon's mark to the window, where it reads "x300".
    spec.icon_reward = Dict{{"type", "gold"}, {"amount", 300}};
    PanelContainer *card = wk::list_card(h.screen(), *box, spec);
    h.run.frames(2);
    Node *icon = card->find("RowIcon");
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->has_meta(wk::INSPECT_REWARD));
    h.run.tap("RowIcon");
    EXPECT_EQ(h.window_name(), "RewardInfoWindow");
    EXPECT_EQ(h.run.find<Label>("RewardInfoAmount")->text(), "x300");
}

TEST(TouchAdapters, WhatEntersTheScreenGetsThem) {
    TapsHost h;
    VBoxContainer *box = h.window();
    wk::ButtonSpec plain;
    plain.text = "PLAIN";
    plain.call = [] {};
    plain.name = "PlainAction";
    wk::action_row(h.screen(), *box, {plain});
    auto *target = box->make_child<PanelContainer>("Target");
    wk::tap_only(*target, [] {});
    // The marks are looked for after a frame, since controls are adopted once they have entered
    // the screen rather than by the calls that build them.
    h.run.frames(1);
    ScrollContainer *scroll = h.screen().modal_scroll();
    ASSERT_TRUE(scroll);
    EXPECT_TRUE(scroll->background_drag_enabled());
    EXPECT_TRUE(scroll->has_meta(drag_scroll_surface::SURFACE_MARK));
    EXPECT_TRUE(h.run.find("PlainAction")->has_meta(drag_scroll_surface::ADOPTED_MARK));
    // A tap_only control is left unmarked, although it sits in the same scrolling body as the
    // marked button.
    EXPECT_FALSE(target->has_meta(drag_scroll_surface::ADOPTED_MARK));

    // Added later, into a surface already made.
    auto *late = box->add(widgets::small_button(h.screen().kit(), "LATE", [] {}));
    late->set_name("Late");
    h.run.frames(1);
    EXPECT_TRUE(late->has_meta(drag_scroll_surface::ADOPTED_MARK));
}

TEST(ScrollTapModalFor, TheWindowElseTheTopStoppingLayerElseNothing) {
    TapsHost h;
    MainScreen &s = h.screen();
    // The open window.
    VBoxContainer *box = h.window();
    EXPECT_EQ(scroll_tap_button::modal_for(*box), s.overlay());

    // No window: the highest stopping child of 80 or more.
    s._close_modal();
    // With the window gone, the search falls back to the screen's own children.
    h.run.frames(1);
    auto layer = [&](std::string name, int z, MouseFilter filter, bool visible = true) {
        auto *c = s.make_child<Control>(std::move(name));
        c->set_z_index(z);
        c->set_mouse_filter(filter);
        c->set_visible(visible);
        return c;
    };
    // 60 lies below the limit of 80, so this layer does not count even though it stops input and
    // nothing else competes with it.
    layer("Low", 60, MouseFilter::Stop);
    EXPECT_EQ(scroll_tap_button::modal_for(s), nullptr);
    layer("Sheet", 90, MouseFilter::Stop);
    Control *top = layer("Reveal", 120, MouseFilter::Stop);
    layer("Passing", 150, MouseFilter::Ignore);
    layer("Hidden", 200, MouseFilter::Stop, false);
    // Four layers stand above 80. "Passing" at 150 lets input through and "Hidden" at 200 is not
    // visible, which leaves 90 and 120, and the higher one wins.
    EXPECT_EQ(scroll_tap_button::modal_for(s), top);

    // An adventure node detail panel open inside it.
    auto *panel = top->make_child<PanelContainer>(scroll_tap_button::NODE_DETAIL_PANEL);
    // The panel is recognised by its name and narrows the answer from the layer to itself, but
    // only while it is visible: hiding it gives the layer back.
    EXPECT_EQ(scroll_tap_button::modal_for(s), panel);
    panel->hide();
    EXPECT_EQ(scroll_tap_button::modal_for(s), top);

    Control loose("Loose");
    EXPECT_EQ(scroll_tap_button::modal_for(loose), nullptr) << "not under a game screen";
}

} // namespace
