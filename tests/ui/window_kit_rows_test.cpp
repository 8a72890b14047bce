// The window kit's buttons, rows, cards and tiles on the real game screen, headless: action button
// states, list cards by structure, bars, ladders, tabs, chips and locked cards.

#include "ui/window_kit.h"

#include "base/big_number.h"
#include "game_run.h"
#include "shell/main_screen.h"
#include "ui/button_skin_v2.h"
#include "ui/ui_kit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace wk = window_kit;
namespace skin = button_skin_v2;
using game_run::GameRun;
using game_run::Scratch;

// A game run with a kit window open to put controls in.
struct Host {
    // Members are built in declaration order, so the scratch data must stand above the run that
    // takes its path. They are destroyed in reverse, so the run goes away while its data still
    // exists.
    Scratch data;
    GameRun run{data.str()};
    // A borrowed pointer into the window's tree. It is null until the constructor body has opened
    // the window, which needs the run to be built already.
    VBoxContainer *box = nullptr;
    Host() {
        run.frames(2);
        box = wk::window(run.screen(), "KIT", "KitWindow");
    }
    MainScreen &screen() { return run.screen(); }
    // Hands the control over to the box and returns a plain pointer of the same type, so a test
    // can keep checking the control without owning it. Controls put here pile up for the rest of
    // the test, which is why lookups start from the control itself where they can.
    template <class T> T *put(std::unique_ptr<T> c) { return box->add(std::move(c)); }
};

// Gives null when the root is null, when no node has the name, or when the node found is not a T.
// A null root is accepted so that a failed find() can be passed straight in. Callers that
// dereference the result at once rely on the node being there.
template <class T = Control> T *under(Node *root, std::string_view name) {
    return root ? dynamic_cast<T *>(root->find(name)) : nullptr;
}

// Fills only the three fields that the card tests need. Without a call the function stays empty,
// which suits specs whose button is built and looked at but not tapped.
wk::ActionSpec act(std::string state, std::string name, std::function<void()> call = {}) {
    wk::ActionSpec a;
    a.state = std::move(state);
    a.name = std::move(name);
    a.call = std::move(call);
    return a;
}

// A missing caption label and an empty one both read as "". The reward test uses this to check
// that no caption is shown, whichever way that comes about.
std::string caption_of(Node *root) {
    auto *l = under<Label>(root, "ActionCaption");
    return l ? l->text() : "";
}

// Which plate a button is drawn on at rest.
std::string variant_of(const Button &b) {
    // Compares the button's normal style with the skin's own box for each plate name and takes the
    // first that is equal. The result follows what is set on the button, not the arguments it was
    // made with.
    for (const char *v : {"ember", "iron", "warm", "bronze"})
        if (b.state_style(ButtonState::Normal) == skin::box(v, "normal"))
            return v;
    // No known plate matched. An empty name equals none of the looks the tests expect, so such a
    // button fails its check.
    return "";
}

// The check mark is looked for first, so a button that carried both marks would read as "check".
std::string mark_of(Node *root) {
    if (under(root, "CheckMark"))
        return "check";
    if (under(root, "LockMark"))
        return "lock";
    return "";
}

// Each row gives a state and an optional text, then the caption, enabling, plate and mark expected
// from them. The button is made, named, looked at and then tapped, so the enabling is tested by
// its effect as well as by its flag.
TEST(WindowKitButtons, EachActionStateGivesItsCaptionEnablingLookAndMark) {
    struct Case {
        std::string state, text;
        std::string caption;
        bool enabled;
        std::string look, mark;
    };
    // Text replaces the caption and nothing else: "claimed" reads DONE, or COLLECTED when that is
    // given, and stays disabled on iron with a check either way. Plate and enabling are separate
    // too, as "pending" is on iron like the disabled states but still takes a tap.
    const std::vector<Case> cases = {
        {"claim", "", "CLAIM", true, "ember", ""},
        {"pending", "", "CLAIM", true, "iron", ""},
        {"go", "", "GO", true, "ember", ""},
        {"claimed", "", "DONE", false, "iron", "check"},
        {"locked", "", "LOCKED", false, "iron", "lock"},
        {"claimed", "COLLECTED", "COLLECTED", false, "iron", "check"},
        {"go", "TRAVEL", "TRAVEL", true, "ember", ""},
        {"", "OPEN", "OPEN", true, "iron", ""},
    };
    Host h;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.state + " " + c.text);
        // The callback refers to this pass's counter, while the button stays in the box after the
        // pass ends. A button may therefore be tapped only within its own pass.
        int taps = 0;
        Button *b = h.put(wk::action_button(
            h.screen(), c.state, [&taps] { ++taps; }, c.text));
        // Taps find their target by name and the earlier buttons are still in the box, so the
        // index makes each name unique: Action0, Action1 and so on.
        const std::string name = "Action" + std::to_string(i);
        b->set_name(name);
        h.run.frames(2);
        EXPECT_EQ(caption_of(b), c.caption);
        EXPECT_EQ(!b->disabled(), c.enabled);
        EXPECT_EQ(variant_of(*b), c.look);
        EXPECT_EQ(mark_of(b), c.mark);
        EXPECT_EQ(b->custom_minimum_size(), Vec2(wk::ACTION_W, wk::ACTION_H));
        h.run.tap(name);
        // Exactly one call is expected from an enabled button, so a callback that ran twice would
        // fail as well as one that did not run.
        EXPECT_EQ(taps, c.enabled ? 1 : 0);
    }
}

// The same reward is passed in each state, so the state alone decides whether it is shown. "go"
// and "claimed" ignore it and keep their captions.
TEST(WindowKitButtons, ARewardShowsItsIconAndAmountInPlaceOfTheCaption) {
    struct Case {
        std::string state;
        bool reward_shown;
    };
    const std::vector<Case> cases = {{"claim", true}, {"pending", true}, {"go", false}, {"claimed", false}};
    Host h;
    const wk::Reward reward{"assets/icons/diamond.png", "x50"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        Button *b = h.put(wk::action_button(
            h.screen(), c.state, [] {}, "", reward));
        // Searched from the button and not from the box, which still holds the reward stacks of
        // earlier cases.
        Node *stack = b->find("RewardStack");
        EXPECT_EQ(bool(stack), c.reward_shown);
        // Caption and reward exclude each other: an empty caption is expected exactly when the
        // stack is present.
        EXPECT_EQ(caption_of(b).empty(), c.reward_shown);
        if (stack) {
            EXPECT_EQ(under(stack, "RewardArt")->get_meta("art").as_string(), "assets/icons/diamond.png");
            EXPECT_EQ(under<Label>(stack, "RewardAmount")->text(), "x50");
        }
    }
}

// These buttons stay in their owning pointers and are not added to the window. Only properties set
// at creation are checked, not sizes that come from layout.
TEST(WindowKitButtons, SmallButtonsArePlatesAndShortCaptionsAreGlyphs) {
    Host h;
    MainScreen &s = h.screen();
    auto primary = widgets::small_button(s.kit(), "ENTER", [] {});
    // The asked height of 30 is below the minimum, so the button comes out 200 by 48 with its
    // width unchanged.
    auto plain = widgets::small_button(
        s.kit(), "BACK", [] {}, false, 200, 30);
    // A width of 0 with a height of 56 gives a square, 56 by 56.
    auto glyph = widgets::small_button(
        s.kit(), "?", [] {}, false, 0, 56);
    EXPECT_EQ(variant_of(*primary), "ember");
    EXPECT_EQ(variant_of(*plain), "iron");
    EXPECT_EQ(plain->custom_minimum_size(), Vec2(200, 48)) << "never below 48 high";
    EXPECT_EQ(plain->theme_font_size("font_size"), ui_kit::FONT_BUTTON_SM);
    // The button's own text is left empty because the glyph is drawn by a child label. Code that
    // reads text() from such a button gets nothing.
    EXPECT_EQ(glyph->text(), "");
    EXPECT_EQ(under<Label>(glyph.get(), "GlyphCaption")->text(), "?");
    EXPECT_EQ(glyph->custom_minimum_size(), Vec2(56, 56));
    EXPECT_EQ(plain->state_font_color(ButtonState::Disabled), skin::TEXT_DISABLED);
}

// Covers all four pairs of the two flags. Ember needs primary set and disabled clear; a disabled
// primary button falls back to iron.
TEST(WindowKitButtons, PriceButtonsAreLitOnlyWhenPrimaryAndEnabled) {
    struct Case {
        bool primary, disabled;
        std::string look;
    };
    const std::vector<Case> cases = {
        {true, false, "ember"}, {true, true, "iron"}, {false, false, "iron"}, {false, true, "iron"}};
    Host h;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.primary) + std::to_string(c.disabled));
        Button *b = h.put(wk::price_button(
            h.screen(), "BUY", "assets/icons/diamond.png", "300", [] {}, c.primary, "BuyPack", c.disabled));
        // Only the start of the name is compared, since four buttons asking for "BuyPack" share
        // one box and siblings may not all keep the same name.
        EXPECT_TRUE(b->name().starts_with("BuyPack")) << b->name();
        EXPECT_EQ(variant_of(*b), c.look);
        EXPECT_EQ(b->disabled(), c.disabled);
        EXPECT_EQ(under<Label>(b, "PriceCaption")->text(), "BUY");
        auto *row = under(b, "PriceRow");
        // Stops the test here if the row is missing, because the next check dereferences what it
        // finds in it.
        ASSERT_TRUE(row);
        EXPECT_EQ(under<Label>(row, "PriceAmount")->text(), "300");
        EXPECT_TRUE(under(row, "PriceIcon"));
        EXPECT_EQ(b->custom_minimum_size(), Vec2(wk::PRICE_W, wk::PRICE_H));
    }
}

// Checks the two layouts of a row: a single button keeps a width of its own in the centre, while
// two buttons split the row evenly.
TEST(WindowKitButtons, ActionRowsShareTheWidthOrCentreTheirOneButton) {
    Host h;
    MainScreen &s = h.screen();
    auto spec = [](std::string text, std::string name, bool primary, bool disabled = false) {
        wk::ButtonSpec b;
        b.text = std::move(text);
        b.name = std::move(name);
        b.primary = primary;
        b.disabled = disabled;
        return b;
    };
    // The last argument is the button height. The second row leaves it out and gets 64.
    HBoxContainer *one = wk::action_row(s, *h.box, {spec("SEND", "Send", true)}, 72);
    HBoxContainer *two = wk::action_row(s, *h.box, {spec("YES", "Yes", true), spec("NO", "No", false, true)});
    // The checks below read size(), the result of layout, so frames must run between building the
    // rows and measuring them.
    h.run.frames(2);
    EXPECT_EQ(one->name(), "WindowActions");
    EXPECT_EQ(one->alignment(), BoxAlign::Center);
    auto *send = under<Button>(one, "Send");
    EXPECT_GE(send->size().x, wk::SINGLE_ACTION_MIN_W);
    EXPECT_EQ(send->size().y, 72);
    EXPECT_LT(send->size().x, one->size().x) << "one button is centred, not stretched";
    auto *yes = under<Button>(two, "Yes");
    auto *no = under<Button>(two, "No");
    EXPECT_EQ(yes->size().x, no->size().x);
    // Both widths and the gap between them must fill the row. The one unit of slack allows for
    // rounding when the remaining width does not halve evenly.
    EXPECT_GE(yes->size().x + no->size().x + ui_kit::GAP, two->size().x - 1);
    EXPECT_EQ(yes->size().y, 64);
    EXPECT_TRUE(no->disabled());
    EXPECT_EQ(variant_of(*yes), "ember");
    EXPECT_EQ(variant_of(*no), "iron");
}

// Compares the names of a card's children, in order, with lists written out per case. Adding,
// renaming or reordering a part of the card therefore shows up here. A last card is then tapped to
// check that its action is wired up.
TEST(WindowKitCards, ListCardsAreBuiltFromTheirSpecs) {
    struct Case {
        const char *what;
        wk::CardSpec spec;
        std::vector<std::string> line; // the children of RowLine, in order
        std::vector<std::string> text; // the visible children of RowText, in order
        std::string tooltip;           // of the card
        // Both flags default to false, so only the "done" case has to set them.
        bool chip_dimmed = false;
        bool title_muted = false;
    };
    // Starts a spec with just a name and a title. Each case adds what it is about, so any further
    // part in its expected lists comes from a field it set.
    auto card = [](std::string name) {
        wk::CardSpec s;
        s.name = std::move(name);
        s.title = "Slay ten wolves";
        return s;
    };
    std::vector<Case> cases;
    {
        wk::CardSpec s = card("Plain");
        cases.push_back({"a title alone", s, {"RowText"}, {"RowTitle"}, ""});
    }
    {
        // The extras stand in the order given and come before the main action, although the action
        // is set first here: GoWolves, Later, then ClaimWolves at the end of the line.
        wk::CardSpec s = card("Full");
        s.icon = "assets/icons/wolf.png";
        s.subtitle = "Road of ash";
        s.progress = std::make_pair(3.0, 10.0);
        s.chip = wk::Reward{"assets/icons/gold.png", "500"};
        s.action = act("claim", "ClaimWolves");
        s.extra = {act("go", "GoWolves"), act("pending", "Later")};
        cases.push_back({"everything",
                         s,
                         {"RowIcon", "RowText", "RewardChip", "GoWolves", "Later", "ClaimWolves"},
                         {"RowTitle", "RowSubtitle", "ValueBar"},
                         ""});
    }
    {
        // This subtitle has 48 characters. It is too long for the row, so no visible label is
        // expected and the whole text moves to the card's tooltip.
        wk::CardSpec s = card("Long");
        s.subtitle = "A subtitle far longer than twenty-six characters";
        cases.push_back({"a long subtitle goes into the tooltip", s, {"RowText"}, {"RowTitle"}, s.subtitle});
    }
    {
        wk::CardSpec s = card("Kept");
        s.subtitle = "A subtitle far longer than twenty-six characters";
        s.sub_name = "QuestNote";
        // Overrides the length limit: the same 48 characters stay in the row, under the label name
        // given in sub_name, and the tooltip stays empty.
        s.keep_subtitle = true;
        cases.push_back({"a kept subtitle stays", s, {"RowText"}, {"RowTitle", "QuestNote"}, ""});
    }
    {
        // The limit is inclusive, so a subtitle of exactly 26 characters is still shown in the
        // row.
        wk::CardSpec s = card("Exactly");
        s.subtitle = "Twenty-six characters here"; // 26
        cases.push_back({"26 characters stay", s, {"RowText"}, {"RowTitle", "RowSubtitle"}, ""});
    }
    {
        wk::CardSpec s = card("Done");
        s.state = "done";
        s.icon = "assets/icons/wolf.png";
        s.chip = wk::Reward{"assets/icons/gold.png", "500"};
        s.action = act("claimed", "DoneWolves");
        // Held in a variable so that the two trailing flags can be set by name before the case is
        // added.
        Case c{"done dims the chip and mutes the title",
               s,
               {"RowIcon", "RowText", "RewardChip", "DoneWolves"},
               {"RowTitle"},
               ""};
        c.chip_dimmed = true;
        c.title_muted = true;
        cases.push_back(c);
    }
    Host h;
    MainScreen &s = h.screen();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Unlike the controls passed through put(), the card is added to the box by list_card
        // itself, and the pointer returned is borrowed.
        PanelContainer *made = wk::list_card(s, *h.box, c.spec);
        ASSERT_EQ(made->parent(), h.box);
        EXPECT_EQ(made->name(), c.spec.name);
        // child(0) on the next line needs at least one child, so an empty card must end the test
        // here.
        ASSERT_GT(made->child_count(), 0);
        Node *line = made->child(0);
        EXPECT_EQ(line->name(), "RowLine");
        std::vector<std::string> got;
        for (Node *n : line->children())
            got.push_back(n->name());
        EXPECT_EQ(got, c.line);
        got.clear();
        // Hidden children are skipped, so a label that exists but is not shown does not count as
        // part of the card. The cast holds only while every child of RowText is a Control.
        for (Node *n : line->find("RowText")->children())
            if (static_cast<Control *>(n)->is_visible())
                got.push_back(n->name());
        EXPECT_EQ(got, c.text);
        EXPECT_EQ(made->tooltip, c.tooltip);
        EXPECT_EQ(made->get_meta("row_state").as_string(), c.spec.state);
        auto *title = under<Label>(made, "RowTitle");
        EXPECT_EQ(title->theme_color("font_color"), c.title_muted ? ui_kit::MUTED : ui_kit::BONE);
        EXPECT_EQ(title->text(), "Slay ten wolves");
        // Dimming is checked only where a chip exists. Whether there should be one is already
        // settled by the comparison of the line's children.
        if (auto *chip = under(made, "RewardChip")) {
            EXPECT_EQ(chip->modulate().r < 1, c.chip_dimmed);
        }
    }
    // The action is named and does its call; extras come with the same keys.
    int claimed = 0;
    wk::CardSpec spec = card("Tap");
    spec.action = act("claim", "TapClaim", [&] { ++claimed; });
    wk::list_card(s, *h.box, spec);
    h.run.frames(2);
    // The box already holds the six cards of the table, so this one may lie outside the visible
    // part of the scroll area. It is laid out first, then scrolled into view, and one more frame
    // runs before the tap.
    s.modal_scroll()->ensure_control_visible(under(h.box, "TapClaim"));
    h.run.frames(1);
    h.run.tap("TapClaim");
    EXPECT_EQ(claimed, 1);
}

// Goes through the smaller builders one by one. Some return an owning pointer and are checked on
// their own, while others take the box and add their result to it.
TEST(WindowKitCards, RowCardsAndTilesCarryTheirStateAndParts) {
    Host h;
    struct Case {
        std::string state;
        Color bg, edge;
    };
    for (const Case &c : std::vector<Case>{{"", wk::ROW_BG, wk::ROW_EDGE},
                                           {"ready", wk::ROW_READY_BG, wk::ROW_READY_EDGE},
                                           {"done", wk::ROW_DONE_BG, wk::ROW_DONE_EDGE}}) {
        SCOPED_TRACE(c.state);
        auto card = wk::row_card(c.state);
        // The colours can be read only from a flat style box. The cast gives null for any other
        // kind, and the assertion stops the test before it is used.
        auto *style = dynamic_cast<const StyleBoxFlat *>(card->panel_style().get());
        ASSERT_TRUE(style);
        EXPECT_EQ(style->bg_color, c.bg);
        EXPECT_EQ(style->border_color, c.edge);
        EXPECT_EQ(style->border_width, Sides(2));
        EXPECT_EQ(card->get_meta("row_state").as_string(), c.state);
        EXPECT_EQ(card->mouse_filter(), MouseFilter::Pass);
        EXPECT_EQ(card->custom_minimum_size().y, wk::ROW_MIN_HEIGHT);
    }
    // A tile of 96 holds art of 88, which leaves 4 on each side. Without a badge text no badge
    // node is made at all.
    auto plain = wk::icon_tile(h.screen(), "assets/icons/wolf.png", wk::ROW_READY_EDGE, 96);
    EXPECT_EQ(plain->name(), "RowIcon");
    EXPECT_EQ(under(plain.get(), "RowIconArt")->custom_minimum_size(), Vec2(88, 88));
    EXPECT_EQ(under(plain.get(), "RowIconBadge"), nullptr);
    EXPECT_EQ(dynamic_cast<const StyleBoxFlat *>(plain->panel_style().get())->border_color,
              wk::ROW_READY_EDGE);
    auto badged = wk::icon_tile(h.screen(), "assets/icons/wolf.png", wk::TILE_RIM, 96, "x12");
    EXPECT_EQ(under<Label>(badged.get(), "RowIconBadge")->text(), "x12");
    // The badge is added to the tile passed in, and the label returned is a borrowed pointer to
    // it.
    Label *corner = wk::corner_badge(h.screen(), *badged, "NEW");
    EXPECT_EQ(corner->name(), "CornerBadge");
    EXPECT_EQ(corner->h_size_flags().place, Place::End);

    auto bright = wk::reward_chip(h.screen(), "assets/icons/gold.png", "1.2K");
    // The last argument dims the chip through its modulate colour, leaving its amount and reward
    // stack in place.
    auto dim = wk::reward_chip(h.screen(), "assets/icons/gold.png", "1.2K", true);
    EXPECT_EQ(bright->custom_minimum_size(), Vec2(wk::CHIP_W, wk::CHIP_W));
    EXPECT_EQ(bright->modulate(), WHITE);
    EXPECT_FLOAT_EQ(dim->modulate().r, wk::CHIP_DIM);
    EXPECT_EQ(under<Label>(dim.get(), "RewardAmount")->text(), "1.2K");
    EXPECT_TRUE(under(dim.get(), "RewardStack"));

    VBoxContainer *head = wk::section_header(*h.box, "RELICS", "3 / 9");
    EXPECT_EQ(under<Label>(head, "SectionNote")->text(), "3 / 9");
    // Leaving out the note leaves out its label too, rather than making an empty one.
    EXPECT_EQ(under(wk::section_header(*h.box, "PLAIN"), "SectionNote"), nullptr);
    GridContainer *grid = wk::stat_grid(*h.box, {{"Attack", "120"}, {"Health", "900"}, {"Dodge", "4%"}});
    EXPECT_EQ(grid->columns(), 2);
    // Each stat is a single child of the grid, so three stats in two columns give three children,
    // and child(2) is the Dodge entry.
    EXPECT_EQ(grid->child_count(), 3);
    EXPECT_EQ(under<Label>(grid->child(2), "StatValue")->text(), "4%");

    // Needs are numbered from 1 in the order given. The first is met and gets a check mark with
    // green text; the second is not and gets a lock with gold text.
    PanelContainer *locked = wk::locked_state(*h.box, "assets/icons/gate.png", "Opens the vault.",
                                              {{"Reach stage 20", true}, {"Level 30", false}});
    EXPECT_TRUE(under(locked, "LeadArt"));
    EXPECT_TRUE(under(locked->find("LockedNeed1"), "CheckMark"));
    EXPECT_EQ(under<Label>(locked->find("LockedNeed1"), "LockedNeedText")->theme_color("font_color"),
              ui_kit::GREEN);
    EXPECT_TRUE(under(locked->find("LockedNeed2"), "LockMark"));
    EXPECT_EQ(under<Label>(locked->find("LockedNeed2"), "LockedNeedText")->theme_color("font_color"),
              ui_kit::GOLD);
    // An empty icon and an empty list of needs are both accepted, and the lead art is then left
    // out.
    PanelContainer *bare = wk::locked_state(*h.box, wk::Icon(), "Soon.", {});
    EXPECT_EQ(under(bare, "LeadArt"), nullptr);

    HBoxContainer *cells = h.box->make_child<HBoxContainer>("Cells");
    wk::value_cells(*cells, "10", "12");
    EXPECT_TRUE(under<Control>(cells, "ValueArrow")->is_visible());
    EXPECT_EQ(under<Label>(cells, "ValueNext")->theme_color("font_color"), ui_kit::GREEN);
    HBoxContainer *capped = h.box->make_child<HBoxContainer>("Capped");
    wk::value_cells(*capped, "MAX", "");
    // With no next value the arrow is still in the row but hidden, so the test asks for its
    // visibility and not for its absence.
    EXPECT_FALSE(under<Control>(capped, "ValueArrow")->is_visible());
}

// Each case gives a raw value and maximum, then what the bar should hold, print and be coloured
// as.
TEST(WindowKitBars, ValueBarsClampTakeAMaximumOfOneAndColourAFullBar) {
    // The expected texts, such as "1.5K / 2M", depend on these shared number settings. They are
    // set here so that the result does not hang on what ran before.
    BigNumber::abbreviate = true;
    BigNumber::scientific = false;
    struct Case {
        double value, maximum;
        std::string caption;
        double shown_value, shown_max;
        std::string shown;
        bool full;
    };
    // The maximum is raised to at least 1 before the value is clamped to it. For 5 of 0.2 the
    // maximum becomes 1 and the value 1, a full bar reading "1 / 1"; clamping first would have
    // left 0.2. For 0 of 0 the result is "0 / 1", which is not full. A value that is not a number
    // counts as 0, and a caption replaces the text but not the value.
    const std::vector<Case> cases = {
        {3, 10, "", 3, 10, "3 / 10", false},       {-4, 10, "", 0, 10, "0 / 10", false},
        {25, 10, "", 10, 10, "10 / 10", true},     {0, 0, "", 0, 1, "0 / 1", false},
        {5, 0.2, "", 1, 1, "1 / 1", true},         {1500, 2e6, "", 1500, 2e6, "1.5K / 2M", false},
        {4, 8, "HALFWAY", 4, 8, "HALFWAY", false}, {std::nan(""), 8, "", 0, 8, "0 / 8", false},
    };
    Host h;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " of " + std::to_string(c.maximum));
        auto bar = wk::value_bar(h.screen(), c.value, c.maximum, wk::BAR_FILL, c.caption);
        EXPECT_EQ(bar->value(), c.shown_value);
        EXPECT_EQ(bar->max_value(), c.shown_max);
        EXPECT_EQ(under<Label>(bar.get(), "RowBarValue")->text(), c.shown);
        auto *fill = dynamic_cast<const StyleBoxFlat *>(bar->theme_stylebox("fill").get());
        ASSERT_TRUE(fill);
        // The bar is made with BAR_FILL each time, so a full bar has to replace the colour it was
        // given.
        EXPECT_EQ(fill->bg_color, c.full ? wk::BAR_FULL : wk::BAR_FILL);
    }
}

// A row's name is the prefix plus the tier's first place, not its index: the tier from 11 to 50 is
// the fifth row but is called RankRow11.
TEST(WindowKitLadder, RowsAreNamedByPrefixAndFromAndShowTheirPlaces) {
    Host h;
    // A tier holds its first and last place, an optional label and its rewards. With no label the
    // place is written from the numbers: "4-10" for a range, and "51" when both ends are equal.
    const std::vector<wk::LadderTier> tiers = {
        {1, 1, "", {{"assets/icons/gem.png", "500"}}},
        {2, 2, "", {{"assets/icons/gem.png", "300"}, {"assets/icons/gold.png", "1M"}}},
        {3, 3, "", {}},
        {4, 10, "", {{"assets/icons/gem.png", "100"}}},
        {11, 50, "Top 50", {{"assets/icons/gem.png", "50"}}},
        {51, 51, "", {}},
    };
    VBoxContainer *ladder = wk::reward_ladder(*h.box, tiers, "RankRow");
    struct Want {
        std::string name, place;
        int medal; // index into PLACE_TINT, -1 for none
        int chips;
    };
    // Medals go to places 1, 2 and 3 and not to every single place, as 51 has none. A tier without
    // rewards still has its LadderRewards node, with no children.
    const std::vector<Want> want = {{"RankRow1", "1", 0, 1},        {"RankRow2", "2", 1, 2},
                                    {"RankRow3", "3", 2, 0},        {"RankRow4", "4-10", -1, 1},
                                    {"RankRow11", "Top 50", -1, 1}, {"RankRow51", "51", -1, 0}};
    // Must hold before the loop, which reads one ladder row for each wanted entry.
    ASSERT_EQ(ladder->child_count(), int(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        const Want &w = want[i];
        SCOPED_TRACE(w.name);
        Node *row = ladder->child(int(i));
        EXPECT_EQ(row->name(), w.name);
        auto *place = under<Label>(row, "LadderPlace");
        EXPECT_EQ(place->text(), w.place);
        // Places made of digits are kept out of translation, while a label given as words follows
        // the setting of its parent.
        EXPECT_EQ(place->auto_translate(), w.place == "Top 50" ? AutoTranslate::Inherit : AutoTranslate::Off);
        EXPECT_EQ(bool(under(row, "PlaceMedal")), w.medal >= 0);
        if (w.medal >= 0) {
            EXPECT_EQ(place->theme_color("font_color"), wk::PLACE_TINT[size_t(w.medal)]);
        }
        EXPECT_EQ(row->find("LadderRewards")->child_count(), w.chips);
    }
}

// Reads the look of each tab as built, with index 1 active, and then taps all three to see which
// indexes reach the callback.
TEST(WindowKitTabs, TabBarsMarkTheActiveTabDotAndLockTabsAndSelectByIndex) {
    Host h;
    MainScreen &s = h.screen();
    std::vector<int> picked;
    // Only two names are given for three tabs, so the last falls back to its index counted from 0,
    // "Tab2".
    HBoxContainer *bar =
        wk::tab_bar(s, *h.box, {"DAILY", "WEEKLY", "EVENT"}, 1, [&](int i) { picked.push_back(i); },
                    {"DailyTab", "WeeklyTab"}, {false, false, true}, {false, false, true});
    h.run.frames(2);
    EXPECT_EQ(bar->name(), "TabBar");
    struct Want {
        std::string name;
        bool active, dot, locked;
    };
    const std::vector<Want> want = {
        {"DailyTab", false, false, false}, {"WeeklyTab", true, false, false}, {"Tab2", false, true, true}};
    for (const Want &w : want) {
        SCOPED_TRACE(w.name);
        auto *b = under<Button>(bar, w.name);
        ASSERT_TRUE(b);
        // The active tab is shown in two ways, by a mark node and by the ember plate, and both
        // must agree with the wanted entry.
        EXPECT_EQ(bool(b->find_child(skin::ACTIVE_TAB_MARK)), w.active);
        EXPECT_EQ(variant_of(*b), w.active ? "ember" : "iron");
        EXPECT_EQ(bool(b->find_child("RedDot")), w.dot);
        EXPECT_EQ(b->disabled(), w.locked);
        EXPECT_EQ(b->custom_minimum_size().y, wk::TAB_HEIGHT);
    }
    h.run.tap("DailyTab");
    h.run.tap("Tab2");
    h.run.tap("WeeklyTab");
    // DailyTab reports 0, the locked Tab2 reports nothing and WeeklyTab reports 1. WeeklyTab was
    // the active tab when the bar was built, and its tap is still expected to be reported.
    EXPECT_EQ(picked, (std::vector<int>{0, 1})) << "a locked tab is not selected";
}

} // namespace
