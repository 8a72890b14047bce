// The ally screens' kit on the real game screen, headless: pills, tabs, page chips, bars, caption
// sizing, deferred page bodies and the marks the layout passes read.

#include "ui/ally_menu_kit.h"

#include "engine/style_box.h"
#include "engine/tree.h"
#include "game_run.h"
#include "shell/main_screen.h"
#include "ui/button_skin_v2.h"
#include "ui/screen_pass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace ak = ally_menu_kit;
using game_run::GameRun;
using game_run::Scratch;

// The scratch folder is declared before the run because the run is built from its path; members
// are destroyed in reverse, so the folder also outlives the run. Two frames pass before a test
// touches the screen.
struct KitHost {
    Scratch data;
    GameRun run{data.str()};
    KitHost() { run.frames(2); }
    MainScreen &screen() { return run.screen(); }
    // A column on the screen to build into.
    VBoxContainer &column() {
        // Made on first use and then shared, so a test that builds several rows finds them all
        // under one parent.
        if (!column_)
            column_ = screen().make_child<VBoxContainer>("AllyKitColumn");
        return *column_;
    }
    // Not owned: the screen holds the column as its child.
    VBoxContainer *column_ = nullptr;
};

// Disabled buttons get the same press and release as the others, which lets the tests show that
// their actions do not run.
void tap(Button &b) {
    b.press();
    b.release(true);
}

TEST(AllyMenuKit, PillsKeepTheirWidthOrFitTheirCaption) {
    KitHost h;
    // Starts at a value the action never writes, so an action that did not run cannot pass for one
    // that wrote 0.
    int ran = -1;
    auto natural = ak::pill(
        h.screen(), "Spirits", true, [&] { ran = 0; }, "", 0);
    // A width of 0 means none is set: the minimum width stays 0 and the caption keeps its full
    // font size instead of being fitted.
    EXPECT_EQ(natural->custom_minimum_size(), (Vec2{0, ak::PILL_H}));
    EXPECT_EQ(natural->theme_font_size(), ak::PILL_FONT);
    EXPECT_EQ(natural->accessible_name, "Spirits");
    tap(*natural);
    EXPECT_EQ(ran, 0);
    // A long caption in a set width is fitted down, never below the floor.
    auto fitted = ak::pill(h.screen(), "Extraordinarily long caption", false, {}, "Fitted", ak::PILL_W);
    EXPECT_EQ(fitted->name(), "Fitted");
    EXPECT_EQ(fitted->custom_minimum_size(), (Vec2{ak::PILL_W, ak::PILL_H}));
    EXPECT_LT(fitted->theme_font_size(), ak::PILL_FONT);
    EXPECT_GE(fitted->theme_font_size(), ak::PILL_FONT_MIN);
    // Active and idle pills are dressed differently.
    EXPECT_NE(natural->state_style(ButtonState::Normal), fitted->state_style(ButtonState::Normal));
}

TEST(AllyMenuKit, APillWithoutThePlateArtStillShowsAPlateAndItsCaption) {
    Node loose; // in no tree: no packaged root to find the plates in
    auto pill = ak::pill(loose, "Summon", true, {});
    EXPECT_EQ(pill->text(), "Summon");
    // The cast succeeds when the pill fell back to a flat drawn box, and the alpha check below
    // makes sure that this box can be seen.
    auto plate = std::dynamic_pointer_cast<const StyleBoxFlat>(pill->state_style(ButtonState::Normal));
    ASSERT_NE(plate, nullptr);
    EXPECT_GT(plate->bg_color.a, 0.5f);
}

TEST(AllyMenuKit, RowsRunTheActionOfTheTabPressed) {
    KitHost h;
    std::vector<int> picked;
    // The lists may be shorter than the captions: the third pill has neither a name nor an action.
    // The second pill is the selected one, and tapping it below still runs its action.
    HBoxContainer *pills =
        ak::pill_row(h.column(), {"One", "Two", "Three"}, 1,
                     {[&] { picked.push_back(0); }, [&] { picked.push_back(1); }}, {"A", "B"});
    EXPECT_EQ(pills->name(), ak::PILL_TABS);
    ASSERT_EQ(pills->child_count(), 3);
    EXPECT_EQ(pills->child(0)->name(), "A");
    tap(*static_cast<Button *>(pills->child(1)));
    tap(*static_cast<Button *>(pills->child(2))); // no action given: nothing
    EXPECT_EQ(picked, (std::vector<int>{1}));

    // Text tabs share one callback that receives the index, unlike pills with an action each.
    // Adding 10 keeps its entries apart from the pills' in the same list.
    HBoxContainer *tabs = ak::text_tabs(h.column(), {"Stats", "Skills", "Lore"}, 0,
                                        [&](int i) { picked.push_back(10 + i); }, {}, {false, false, true});
    EXPECT_EQ(tabs->name(), ak::TEXT_TABS);
    auto *selected = static_cast<Button *>(tabs->child(0));
    auto *locked = static_cast<Button *>(tabs->child(2));
    // The selected tab has the underline, while an unselected one has the plain rule in its place.
    EXPECT_NE(selected->find_child(ak::TAB_UNDERLINE), nullptr);
    EXPECT_EQ(tabs->child(1)->find_child(ak::TAB_UNDERLINE), nullptr);
    EXPECT_NE(tabs->child(1)->find_child(ak::TAB_RULE), nullptr);
    EXPECT_EQ(selected->theme_color("font_color"), button_skin_v2::TEXT_PRIMARY);
    EXPECT_TRUE(locked->disabled());
    tap(*static_cast<Button *>(tabs->child(1)));
    tap(*locked);
    // The 1 is left from the pills, and 11 is the second tab. The locked tab would have added 12.
    EXPECT_EQ(picked, (std::vector<int>{1, 11}));
}

TEST(AllyMenuKit, PageChipsNumberThemselvesAndTheStarReportsTheCount) {
    KitHost h;
    std::vector<int> picked;
    // The selected index 3 equals the page count, which stands for the star and not for a page.
    // The list of disabled chips is shorter than the pages, and chips beyond its end stay enabled.
    HBoxContainer *chips = ak::page_chips(h.column(), 3, 3, [&](int i) { picked.push_back(i); }, true,
                                          ak::PAGE_CHIPS, {false, true});
    EXPECT_EQ(chips->name(), ak::PAGE_CHIPS);
    ASSERT_EQ(chips->child_count(), 4);
    // Names and captions count from 1, but the callback counts from 0, so the chip Page1 reports
    // 0.
    const char *names[] = {"Page1", "Page2", "Page3", ak::PAGE_STAR};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto *chip = static_cast<Button *>(chips->child(i));
        EXPECT_EQ(chip->name(), names[i]);
        EXPECT_EQ(chip->custom_minimum_size(), (Vec2{ak::CHIP_SIDE, ak::CHIP_SIDE}));
        tap(*chip);
    }
    EXPECT_EQ(static_cast<Button *>(chips->child(0))->text(), "1");
    EXPECT_TRUE(static_cast<Button *>(chips->child(1))->disabled());
    EXPECT_FLOAT_EQ(static_cast<CanvasItem *>(chips->child(1))->modulate().a, 0.4f);
    bool star_art = false;
    // The star is a picture somewhere below the button and not its text, so the whole subtree is
    // searched.
    for (Node *n : chips->child(3)->find_all("*"))
        star_art = star_art || dynamic_cast<TextureRect *>(n);
    EXPECT_TRUE(star_art);
    // The disabled second chip says nothing; the star, selected here, reports the count.
    EXPECT_EQ(picked, (std::vector<int>{0, 2, 3}));
    // Without the star there is one chip for each page and nothing after them.
    auto plain = ak::page_chips(h.column(), 2, 0, {}, false, "Other");
    EXPECT_EQ(plain->child_count(), 2);
}

TEST(AllyMenuKit, BarsClampTheirValueIntoAtLeastOne) {
    KitHost h;
    struct Row {
        const char *name;
        double value, maximum;
        double top, ratio;
    };
    // The maximum is raised to at least 1 and the value is then held between 0 and it. So 5 of 0
    // becomes 1 of 1, a full bar, while 0 of 0 becomes 0 of 1, an empty one, with no division by
    // zero. 250 of 100 stops at 100, and -4 of 10 at 0.
    const Row rows[] = {
        {"no maximum", 5, 0, 1, 1},       {"empty", 0, 0, 1, 0},
        {"half", 50, 100, 100, 0.5},      {"over-full", 250, 100, 100, 1},
        {"below nothing", -4, 10, 10, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto bar = ak::bar(h.screen(), row.value, row.maximum, "3/10");
        EXPECT_DOUBLE_EQ(bar->max_value(), row.top);
        EXPECT_DOUBLE_EQ(bar->ratio(), row.ratio);
    }
    auto low = ak::bar(h.screen(), 1, 2, "low");
    // The greater height also selects the larger caption font; the short bar above takes the
    // default height and has no minimum width.
    auto tall = ak::bar(h.screen(), 1, 2, "tall", 40, ak::BAR_FILL, 200);
    EXPECT_EQ(low->custom_minimum_size(), (Vec2{0, ak::BAR_H}));
    EXPECT_EQ(tall->custom_minimum_size(), (Vec2{200, 40}));
    auto *low_caption = dynamic_cast<Label *>(low->find_child(ak::BAR_CAPTION_NAME));
    auto *tall_caption = dynamic_cast<Label *>(tall->find_child(ak::BAR_CAPTION_NAME));
    ASSERT_TRUE(low_caption && tall_caption);
    EXPECT_EQ(low_caption->theme_font_size(), ak::BAR_FONT);
    EXPECT_EQ(tall_caption->theme_font_size(), ak::BAR_FONT_TALL);
    // The caption is shown as passed in and is not looked up as a translation key.
    EXPECT_EQ(low_caption->auto_translate(), AutoTranslate::Off);
}

TEST(AllyMenuKit, CaptionsAreHeldToTheirTextWithinTheButton) {
    KitHost h;
    auto bare = std::make_unique<Button>("Bare", "Go");
    bare->set_custom_minimum_size({200, 60});
    // A button without caption labels of its own keeps its size. The same button is returned by
    // reference, so the call can be used inside a larger expression.
    Button &same = ak::keep_caption(*bare);
    EXPECT_EQ(&same, bare.get());
    EXPECT_EQ(bare->custom_minimum_size(), (Vec2{200, 60}));

    // The labels are recognised by their names, ActionCaption and PriceAmount, so renaming either
    // would leave it without a held width.
    auto *button = h.column().make_child<Button>("Buy");
    button->set_custom_minimum_size({240, 64});
    auto *caption = button->make_child<Label>("ActionCaption", "Claim");
    caption->set_font_size(22);
    auto *amount = button->make_child<Label>("PriceAmount", "1,200");
    amount->set_font_size(22);
    // Has the right name but no button above it, so the pass over the column must leave it alone;
    // its width is checked to be still 0 at the end.
    auto *loose = h.column().make_child<Label>("ActionCaption", "Not in a button");
    ak::keep_caption(*button);
    const float held = caption->custom_minimum_size().x;
    EXPECT_GT(held, 6);
    // The plate takes 28 of the button's 240, which leaves at most 212 for a caption.
    EXPECT_LE(held, 240 - 28);
    // A long caption is held to the button less its plate's room.
    caption->set_text("A caption far too long for any button of this width at all");
    // Goes through every button under the column, and the width is taken again from the new text,
    // which is too long and so lands on the limit of 212 exactly.
    ak::keep_captions(h.column());
    EXPECT_FLOAT_EQ(caption->custom_minimum_size().x, 240 - 28);
    EXPECT_EQ(caption->horizontal_alignment(), TextAlign::Center);
    EXPECT_GT(amount->custom_minimum_size().x, 6);
    EXPECT_EQ(amount->horizontal_alignment(), TextAlign::Center);
    EXPECT_EQ(loose->custom_minimum_size().x, 0);
}

// The claim button hangs from the page, two levels above the body, so its caption is reached only
// if the deferred work climbs from the body to its grandparent. The size flags are set at once,
// but the caption still has no width until a frame has ended.
TEST(AllyMenuKit, APageBodySizesItsPageAtTheEndOfTheFrameUnlessItIsGone) {
    KitHost h;
    auto *page = h.column().make_child<VBoxContainer>("Page");
    auto *scroll = page->make_child<VBoxContainer>("Scroll");
    auto *box = scroll->make_child<VBoxContainer>("Body");
    auto *button = page->make_child<Button>("Claim");
    button->set_custom_minimum_size({240, 64});
    auto *caption = button->make_child<Label>("ActionCaption", "Claim");
    ak::page_body(*box);
    EXPECT_EQ(box->v_size_flags(), EXPAND_FILL);
    EXPECT_EQ(caption->custom_minimum_size().x, 0);
    h.run.frames(1);
    EXPECT_GT(caption->custom_minimum_size().x, 0); // the grandparent's captions

    // The body leaves the tree after its work was queued but before the frame ends. Once freed,
    // the queued work must not touch it; merely detached, it is alive but no longer leads to the
    // page.
    for (bool freed : {true, false}) {
        SCOPED_TRACE(freed ? "freed" : "detached");
        auto *gone = scroll->make_child<VBoxContainer>("Gone");
        // Clears the width from the earlier pass, so that any later sizing would show.
        caption->set_custom_minimum_size({0, 0});
        ak::page_body(*gone);
        // Removing a child hands over its ownership. In the detached case this pointer keeps the
        // body alive through the frame and frees it at the end of the turn.
        std::unique_ptr<Node> held = scroll->remove_child(gone);
        if (freed)
            held.reset();
        h.run.frames(1);
        EXPECT_EQ(caption->custom_minimum_size().x, 0);
    }
}

TEST(AllyMenuKit, EveryButtonIsMarkedAndEveryPictureBare) {
    KitHost h;
    VBoxContainer &c = h.column();
    ak::pill_row(c, {"A", "B"}, 0, {});
    ak::text_tabs(c, {"A", "B"}, 0, {});
    ak::page_chips(c, 2, 0, {}, true);
    c.add(ak::arrow(h.screen(), "‹", {}, "Prev"));
    // The last argument turns the arrow off; it must still carry the same marks as the working
    // one.
    c.add(ak::arrow(h.screen(), "›", {}, "Next", false));
    c.add(ak::tex(ak::STAR_ICON, 40));
    int buttons = 0, pictures = 0;
    for (Node *n : c.find_all("*")) {
        SCOPED_TRACE(n->name());
        if (dynamic_cast<Button *>(n)) {
            ++buttons;
            // Both marks are needed on each button, whichever function of the kit made it, so a
            // new kind of button belongs in the list built above.
            EXPECT_TRUE(screen_pass::marked(*n, "skills_density_skip"));
            EXPECT_TRUE(screen_pass::marked(*n, screen_pass::COMPACT_MARKER));
        } else if (dynamic_cast<TextureRect *>(n)) {
            ++pictures;
            EXPECT_TRUE(screen_pass::marked(*n, screen_pass::NO_TILE_BACKING));
            // A picture must let the pointer through, or one lying on a button, such as the star,
            // would take the tap meant for it.
            EXPECT_EQ(static_cast<Control *>(n)->mouse_filter(), MouseFilter::Ignore);
        }
    }
    // Two pills, two tabs, two page chips with their star, and two arrows. The exact count keeps
    // the loop from passing when it finds nothing.
    EXPECT_EQ(buttons, 2 + 2 + 3 + 2);
    EXPECT_EQ(pictures, 2); // the star chip's and the holder
    auto *prev = dynamic_cast<Button *>(c.find("Prev"));
    auto *next = dynamic_cast<Button *>(c.find("Next"));
    ASSERT_TRUE(prev && next);
    // The caption is a bare arrow sign, so the spoken name is a full word, and it differs from the
    // node's name Prev.
    EXPECT_EQ(prev->accessible_name, "Previous");
    EXPECT_EQ(next->accessible_name, "Next");
    EXPECT_TRUE(next->disabled());
    EXPECT_EQ(prev->custom_minimum_size(), ak::ARROW_SIZE);
}

} // namespace
