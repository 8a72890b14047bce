// The density layout on a bare tree with fake fonts: the units from the stretch or a forced pair,
// the text sizes through the font table, the page width, and what the adapter does to each kind of
// control, what it leaves alone and when it runs again.

#include "engine/containers.h"
#include "engine/widgets.h"
#include "ui/mobile_touch_targets.h"
#include "ui/skill_icon.h"
#include "ui/skills_density_layout.h"
#include "ui/ui_kit.h"
#include "ui_test_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

namespace sdl = skills_density_layout;

// A screen `stretch` pixels per canvas unit, optionally with a forced units pair.
struct DensityScreen {
    ui_test::FakeScreen screen;
    VBoxContainer *page = nullptr;
    // Where controls keep the positions they are given.
    Control *loose = nullptr;

    // Only the platform's pixel size follows the stretch: at 2 it is 1440 × 2560 while the page
    // stays 720 × 1280 canvas units. Tests that compare pixels with units rely on that difference.
    explicit DensityScreen(double stretch = 1) {
        screen.platform.pixels = Vec2i(int(720 * stretch), int(1280 * stretch));
        page = screen.root->make_child<VBoxContainer>("Page");
        page->set_rect(Rect2(0, 0, 720, 1280));
        loose = page->make_child<Control>("Loose");
    }
    // Stores the pair on the tree's root, where it applies to the whole screen. Units read before
    // the call are not changed by it, so tests read them again afterwards.
    void force(double dp, double sp) {
        screen.tree.root().set_meta(sdl::TEST_METRICS, boost::json::array{dp, sp});
    }
    void frame() { screen.frame(); }
    // Without a parent the control goes into the page, whose container lays it out. A null parent
    // means the same, so a cast that failed would put the control in the page without any
    // complaint.
    template <class T> T *add(std::string name, Control *parent = nullptr) {
        return (parent ? parent : page)->make_child<T>(std::move(name));
    }
};

// Unforced, a dp is the stretch and an sp is 1.375 times that. The `forced` flag is a column of
// its own because a forced pair of zeros is a meaningful setting and differs from no pair at all.
TEST(SkillsDensityUnits, FollowTheStretchOrTheForcedPair) {
    struct Row {
        const char *what;
        double stretch;
        bool forced;
        double dp, sp;
        double want_dp, want_sp;
    } rows[] = {
        {"stretch 1", 1, false, 0, 0, 1, 1.375},
        {"stretch 2", 2, false, 0, 0, 2, 2.75},
        {"a forced pair wins over the stretch", 2, true, 3, 5, 3, 5},
        {"a forced pair of zeros switches the layout off", 1, true, 0, 0, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // A new screen for each row keeps one row's forced pair out of the next.
        DensityScreen s(row.stretch);
        if (row.forced)
            s.force(row.dp, row.sp);
        const sdl::Metrics m = sdl::read_metrics(*s.page);
        EXPECT_DOUBLE_EQ(m.dp, row.want_dp);
        EXPECT_DOUBLE_EQ(m.sp, row.want_sp);
    }
}

TEST(SkillsDensityUnits, FontPixelsReadTheTableUnlessThePairIsForced) {
    DensityScreen s;
    s.screen.tree.root().set_meta(sdl::SP_PIXELS, Dict{{"16", 30}, {"14", 19}});
    const sdl::Metrics units{1, 1.375};
    EXPECT_DOUBLE_EQ(sdl::font_pixels(*s.page, 16, units), 30) << "the table's entry";
    // 16.6 is cut to 16 before the lookup; without the entry it would be 16.6 × 1.375, about 22.8.
    EXPECT_DOUBLE_EQ(sdl::font_pixels(*s.page, 16.6, units), 30) << "the whole sp's entry";
    EXPECT_DOUBLE_EQ(sdl::font_pixels(*s.page, 12, units), 16.5) << "no entry: sp × the unit";
    s.force(2, 3);
    // 16 × the forced 3 is 48, where the table would have given 30. With the pair of zeros below,
    // the same product is 0.
    EXPECT_DOUBLE_EQ(sdl::font_pixels(*s.page, 16, sdl::read_metrics(*s.page)), 48)
        << "forced: the table is off";
    s.force(0, 0);
    EXPECT_DOUBLE_EQ(sdl::font_pixels(*s.page, 16, sdl::read_metrics(*s.page)), 0);
}

TEST(SkillsDensityUnits, PageWidthRunsToTheScreensRightEdgeLessEightDp) {
    DensityScreen s(2);
    auto *box = s.add<Control>("Box", s.loose);
    box->set_position({100, 0});
    s.frame();
    const sdl::Metrics units = sdl::read_metrics(*box);
    // 620 canvas units at two pixels each, less 16 pixels.
    EXPECT_DOUBLE_EQ(sdl::page_width_pixels(*box, units), 1224);
    // Five canvas units are left, so 5 × 2 - 16 is -6 pixels and the floor of 48 dp applies: 48 ×
    // 2 = 96. No frame runs in between, so the width comes from the position at the time of the
    // call.
    box->set_position({715, 0});
    EXPECT_DOUBLE_EQ(sdl::page_width_pixels(*box, units), 96) << "never below 48 dp";
    // metrics() returns what an adapter stored on the control, while read_metrics() works the
    // units out afresh. Without an adapter the stored units are zero.
    EXPECT_DOUBLE_EQ(sdl::metrics(*box).dp, 0) << "no adapter stored units yet";
}

TEST(SkillsDensityAdapter, SizesButtonsAndLabelsInPhysicalUnits) {
    // At stretch 2 a unit of the screen is two pixels: 56 dp are 56 units, 16 sp are 22 units.
    DensityScreen s(2);
    auto *bare = s.add<Button>("Bare");
    auto *go = s.add<Button>("Go");
    go->set_text("GO");
    auto *label = s.add<Label>("Line");
    label->set_text("Hello");
    auto *title = s.add<Label>(std::string(sdl::MODAL_TITLE));
    auto *cost = s.add<Label>(std::string(sdl::UPGRADE_COST));
    auto *count = s.add<Label>(std::string(sdl::CARD_COUNT));
    // The caption sits inside a button and so gets a smaller size than the free label: 17 against
    // 22.
    auto *in_button = s.add<Label>("Caption", go);
    sdl::apply(*s.page);
    s.frame();

    EXPECT_EQ(bare->custom_minimum_size(), Vec2(48, 48)) << "no text: 48 dp square";
    EXPECT_GE(go->custom_minimum_size().y, 56) << "a text button is at least 56 dp high";
    EXPECT_GE(go->custom_minimum_size().x, 48);
    // Font sizes are in canvas units and rounded up: 12 sp × 1.375 = 16.5 gives 17, and 16 sp
    // gives exactly 22.
    const std::pair<Label *, int> sizes[] = {
        {label, 22}, {title, 25}, {cost, 20}, {count, 17}, {in_button, 17}};
    for (auto [l, size] : sizes) {
        SCOPED_TRACE(l->name());
        EXPECT_EQ(l->theme_font_size(), size);
        // The stored units are in pixels, so they carry the stretch of 2 that cancels out of the
        // font sizes above.
        EXPECT_DOUBLE_EQ(sdl::metrics(*l).dp, 2);
        EXPECT_DOUBLE_EQ(sdl::metrics(*l).sp, 2.75);
    }
}

// At stretch 1 a dp is one canvas unit. The bounded mark stops the width at exactly 304, so the
// extra text has to go into the height, and the button also records a plate height.
TEST(SkillsDensityAdapter, ABoundedButtonWithLongTextWrapsWithinThreeHundredFourDp) {
    DensityScreen s;
    auto *wide = s.add<Button>("Wide");
    wide->set_text("A VERY LONG ACTION CAPTION THAT NEEDS FAR MORE ROOM THAN ANY BUTTON IS GIVEN");
    wide->set_meta(sdl::BOUNDED, true);
    sdl::apply(*s.page);
    s.frame();
    EXPECT_EQ(wide->custom_minimum_size().x, 304);
    EXPECT_GT(wide->custom_minimum_size().y, 56) << "wrapped text raises the height";
    EXPECT_TRUE(wide->has_meta(sdl::PLATE_HEIGHT));
}

// The usable width is the grid's page width less 8. Cells want 96 with gaps of 4, so 368 leaves
// 360: three columns need 296 and four need 396, which gives three. 508 leaves 500, where five
// would need 496, yet the count stops at four. 158 leaves 150, too little for two full cells, but
// two is the least, so each cell shrinks to (150 - 4) / 2 = 73.
TEST(SkillsDensityAdapter, CatalogueGridColumnsAndCellsFollowThePageWidth) {
    struct Row {
        float width; // canvas units of the grid's page, at stretch 1
        int columns;
        float cell;
    } rows[] = {{368, 3, 96}, {208, 2, 96}, {508, 4, 96}, {258, 2, 96}, {158, 2, 73}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.width);
        DensityScreen s;
        auto *grid = s.add<GridContainer>(std::string(sdl::CATALOGUE), s.loose);
        // Since the page width runs from the control to the screen's right edge, moving the grid
        // to 720 - width is what sets it. This needs the loose parent, which does not move its
        // children.
        grid->set_position({720 - row.width, 0});
        auto *cell = s.add<Button>("SkillCatalogue_fire_bolt", grid);
        auto *name = s.add<Label>("CellName", s.add<VBoxContainer>("CellColumn", grid));
        // The frame comes before the apply so that positions are settled when the width is
        // measured. The checks follow without another frame, so the sizes are set within apply
        // itself.
        s.frame();
        sdl::apply(*s.page);
        EXPECT_EQ(grid->columns(), row.columns);
        EXPECT_EQ(grid->theme_constant("h_separation"), 4);
        EXPECT_EQ(grid->theme_constant("v_separation"), 8);
        EXPECT_EQ(cell->custom_minimum_size(), Vec2(row.cell, row.cell));
        EXPECT_EQ(name->theme_font_size(), 18) << "13 sp";
        EXPECT_EQ(name->horizontal_alignment(), TextAlign::Center);
    }
    DensityScreen s;
    auto *grid = s.add<GridContainer>(std::string(sdl::CATALOGUE));
    // The list of elements overrides the count taken from the width, and with it the limit of four
    // columns.
    grid->set_meta(sdl::ELEMENT_COLUMNS, boost::json::array{"fire", "water", "wind", "earth", "none"});
    sdl::apply(*s.page);
    EXPECT_EQ(grid->columns(), 5) << "one column per listed element";
}

TEST(SkillsDensityAdapter, PicturesSlotsAndTheAutoToggleTakeTheirSizes) {
    DensityScreen s;
    auto *metric = s.add<TextureRect>("Coin");
    metric->set_meta(sdl::METRIC_ICON, true);
    auto *preview = s.add<Control>("Bearer");
    preview->set_meta(sdl::BEARER_PREVIEW, true);
    auto *slot = s.add<Button>("SkillSlot1");
    // The dock edge asks for a square slot of that size, but 48 dp stays the least: 70 is used as
    // given and 20 becomes 48.
    slot->set_meta(sdl::DOCK_EDGE, 70.0);
    auto *small_slot = s.add<Button>("SkillSlot2");
    small_slot->set_meta(sdl::DOCK_EDGE, 20.0);
    auto *toggle = s.add<Button>(std::string(sdl::AUTO_TOGGLE));
    auto *caption = s.add<Label>(std::string(sdl::AUTO_CAPTION), toggle);
    caption->set_text("AUTO");
    // Word wrap is set on purpose so that the check below shows the toggle switching it off.
    caption->set_autowrap(TextWrap::Word);
    auto *gear = s.add<Control>(std::string(sdl::AUTO_GEAR), toggle);
    auto *row = s.add<HBoxContainer>("ArtRow");
    auto *art = s.add<SkillIcon>(std::string(sdl::DETAIL_PORTRAIT), row);
    auto *cell = s.add<Button>("SkillCatalogue_x");
    auto *cell_art = s.add<TextureRect>("CellArt", cell);
    sdl::apply(*s.page);
    s.frame();

    EXPECT_EQ(metric->custom_minimum_size(), Vec2(16, 16));
    EXPECT_EQ(preview->custom_minimum_size().y, 140);
    EXPECT_EQ(slot->custom_minimum_size(), Vec2(70, 70));
    EXPECT_EQ(small_slot->custom_minimum_size(), Vec2(48, 48)) << "never under 48 dp";
    EXPECT_FALSE(sdl::adapter_of(*caption)) << "the caption is sized by its toggle";
    EXPECT_EQ(caption->autowrap(), TextWrap::None);
    // 14 × 1.375 is 19.25, rounded up to 20.
    EXPECT_EQ(caption->theme_font_size(), 20) << "14 sp";
    EXPECT_GE(toggle->custom_minimum_size().y, 40 + 20);
    EXPECT_EQ(gear->size(), Vec2(28, 28));
    EXPECT_EQ(gear->pivot(), Vec2(14, 14));
    // The point (14, 14) is the middle of the 28 × 28 gear. If the pivot did not follow the new
    // size, a turn would move this point on the screen.
    const Vec2 centre = gear->global_transform().apply({14, 14});
    gear->set_rotation(1.0f);
    const Vec2 turned = gear->global_transform().apply({14, 14});
    EXPECT_NEAR(turned.x, centre.x, 1e-3) << "the gear turns about its centre";
    EXPECT_NEAR(turned.y, centre.y, 1e-3);
    // Art in a row is moved into a holder that takes its old place in the row, so the parent has
    // to be read after the apply. The name assertion stops the test before a wrong parent is cast
    // and used.
    Node *holder = art->parent();
    ASSERT_EQ(holder->name(), sdl::ART_SQUARE);
    EXPECT_EQ(holder->parent(), row);
    EXPECT_EQ(dynamic_cast<Control *>(holder)->custom_minimum_size(), Vec2(80, 80));
    EXPECT_TRUE(holder->find_child(sdl::ART_FRAME));
    EXPECT_EQ(row->theme_constant("separation"), 8);
    EXPECT_TRUE(art->full_art);
    // Art in a catalogue cell gets an adapter like the portrait, but no holder is put between it
    // and its cell.
    EXPECT_EQ(cell_art->parent(), cell) << "art inside a cell fills the cell";
    EXPECT_TRUE(sdl::adapter_of(*cell_art));
}

// At 22 the text is 110 wide: it fits a box of 200 and not one of 90, where 18 × 5 = 90 is the
// largest size that fits. The label is built at 30, so a result of 22 in the wide box shows that
// the density size replaced the old one, as 30 would fit there too.
TEST(SkillsDensityAdapter, LabelsThatKeepFittingShrinkFromTheDensitySize) {
    // 16 sp are 22 pixels at stretch 1; ten letters of the fake font are 5 pixels per size wide.
    struct Case {
        const char *what;
        std::function<void(Label &)> fit;
        std::string_view base_mark; // "" for a label that fits nothing
        float width;
        int size; // what the adapter leaves
    } cases[] = {
        {"a caption that fits", [](Label &l) { ui_kit::fit_caption(l); }, ui_kit::CAPTION_BASE, 200, 22},
        {"a caption cut to its box", [](Label &l) { ui_kit::fit_caption(l); }, ui_kit::CAPTION_BASE, 90, 18},
        {"a caption asked for by mark", [](Label &l) { l.set_meta(ui_kit::DENSITY_FIT_CAPTION, true); },
         ui_kit::CAPTION_BASE, 90, 18},
        {"whole words kept", [](Label &l) { ui_kit::keep_words(l); }, ui_kit::WORDS_BASE, 90, 18},
        {"one line held", [](Label &l) { ui_kit::hold(l, 30); }, ui_kit::LINES_BASE, 90, 18},
        {"no fitting", [](Label &) {}, "", 90, 22},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DensityScreen s;
        auto *label = s.add<Label>("Fitted", s.loose);
        label->set_text("ABCDEFGHIJ");
        label->set_rect(Rect2(0, 0, c.width, 40));
        label->add_theme_font_size_override("font_size", 30);
        // The fitting is set up before the adapter comes, so the adapter meets a label that
        // already has its own base size. The row asked for by mark sets a mark and leaves the
        // fitting to the adapter.
        c.fit(*label);
        sdl::apply(*s.page);
        s.frame();
        EXPECT_EQ(label->theme_font_size(), c.size);
        // A label that fits nothing has no base to move, and at 22 it simply runs past its box.
        if (c.base_mark.empty())
            continue;
        EXPECT_EQ(label->get_meta(c.base_mark), Value(22)) << "the base moved to the density size";
        // Widened later, the label grows back to the density size, not to the size it was built at.
        label->set_rect(Rect2(0, 0, 400, 40));
        s.frame();
        EXPECT_EQ(label->theme_font_size(), 22);
    }
}

// Each control has one reason to be left out, and the empty-slot label appears twice to show that
// its parent decides: none in a margin container, an adapter inside a button.
TEST(SkillsDensityAdapter, SkippedQuotedParkedAndDeletedControlsGetNone) {
    DensityScreen s;
    auto *skipped = s.add<Button>("Skipped");
    skipped->set_meta(sdl::SKIP, true);
    auto *claimed = s.add<Button>("Claimed");
    // A plain node takes the adapter's name. apply then leaves the button alone, and adapter_of
    // gives null because the node is not an adapter.
    s.add<Node>(std::string(sdl::ADAPTER), claimed);
    auto *quote = s.add<Button>("Quote");
    s.add<HBoxContainer>(std::string(sdl::QUOTED), quote);
    auto *inside_quote = s.add<Label>("Price", dynamic_cast<Control *>(quote->find_child(sdl::QUOTED)));
    auto *cached = s.add<VBoxContainer>("Cached");
    cached->set_meta("page_cached", true);
    auto *parked = s.add<Button>("Parked", cached);
    auto *going = s.add<Button>("Going");
    // The button is only queued here. No frame runs before the checks, so the pointer can still be
    // used below.
    going->queue_free();
    auto *margin = s.add<MarginContainer>("Margin");
    auto *plus_in_box = s.add<Label>(std::string(sdl::EMPTY_SLOT), margin);
    auto *slot = s.add<Button>("SkillSlot3");
    auto *plus_in_button = s.add<Label>(std::string(sdl::EMPTY_SLOT), slot);
    sdl::apply(*s.page);

    for (Control *c : {static_cast<Control *>(skipped), static_cast<Control *>(quote),
                       static_cast<Control *>(inside_quote), static_cast<Control *>(parked),
                       static_cast<Control *>(going), static_cast<Control *>(plus_in_box)}) {
        SCOPED_TRACE(c->name());
        EXPECT_FALSE(sdl::adapter_of(*c));
    }
    EXPECT_FALSE(sdl::adapter_of(*claimed)) << "a foreign node of that name keeps the layout away";
    EXPECT_EQ(claimed->custom_minimum_size(), Vec2());
    ASSERT_TRUE(sdl::adapter_of(*plus_in_button));
    EXPECT_EQ(plus_in_button->theme_font_size(), 17) << "12 sp inside a button";

    // Switched off last, so the controls above were judged with working units.
    s.force(0, 0);
    auto *late = s.add<Button>("Late");
    sdl::apply(*s.page);
    EXPECT_FALSE(sdl::adapter_of(*late)) << "units off: nothing installed";
}

TEST(SkillsDensityAdapter, ASecondApplyAddsNoSecondAdapterAndAResizeRefreshesOnce) {
    DensityScreen s;
    // Placed in the loose parent, because a container would set the button's size again and undo
    // the resize below.
    auto *go = s.add<Button>("Go", s.loose);
    go->set_text("GO");
    sdl::apply(*s.page);
    sdl::apply(*s.page);
    s.frame();
    int adapters = 0;
    // Counting by prefix also finds a second adapter whose name has a suffix.
    for (Node *child : go->children())
        adapters += child->name().starts_with(sdl::ADAPTER);
    EXPECT_EQ(adapters, 1);
    sdl::SkillsDensity *adapter = sdl::adapter_of(*go);
    ASSERT_TRUE(adapter);
    s.frame();
    const int settled = adapter->refreshes();
    s.frame();
    EXPECT_EQ(adapter->refreshes(), settled) << "idle frames refresh nothing";
    go->set_size(go->size() + Vec2(40, 10));
    s.frame();
    // Exactly one more: a resize leads to one refresh, and the adapter's own changes do not start
    // another.
    EXPECT_EQ(adapter->refreshes(), settled + 1);
}

TEST(SkillsDensityAdapter, AParkedPageWaitsUntilItIsUnparked) {
    DensityScreen s;
    auto *go = s.add<Button>("Go");
    sdl::apply(*s.page);
    s.frame();
    sdl::SkillsDensity *adapter = sdl::adapter_of(*go);
    ASSERT_TRUE(adapter);
    const int before = adapter->refreshes();
    s.page->set_meta("page_cached", true);
    // The screen doubles while the page is parked, so the units the adapter stored at stretch 1
    // are out of date and stay so until the page is unparked.
    s.screen.platform.pixels = Vec2i(1440, 2560);
    s.screen.tree.notify(Notice::ViewResized);
    s.frame();
    EXPECT_EQ(adapter->refreshes(), before);
    s.page->remove_meta("page_cached");
    s.screen.tree.notify(Notice::ViewResized);
    s.frame();
    EXPECT_GT(adapter->refreshes(), before);
    // A dp of 2 shows that the late refresh read the new stretch, and did not just run with the
    // old units.
    EXPECT_DOUBLE_EQ(sdl::metrics(*go).dp, 2);
}

} // namespace
