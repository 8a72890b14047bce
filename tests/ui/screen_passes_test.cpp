// The screen-wide passes on a bare tree: which controls each pass takes, leaves or skips by their
// marks and place, and that a pass acts once, after layout, only on the live part of a surface that
// still exists.

#include "engine/containers.h"
#include "engine/texture.h"
#include "engine/widgets.h"
#include "ui/button_skin_v2.h"
#include "ui/full_tile_icon_frame.h"
#include "ui/icon_explain.h"
#include "ui/icon_fill.h"
#include "ui/mobile_touch_targets.h"
#include "ui/relic_menu_controls.h"
#include "ui/screen_pass.h"
#include "ui_test_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

namespace rmc = relic_menu_controls;
namespace ftf = full_tile_icon_frame;

// Owns the fake screen and a page that fills its view. The passes defer their work, so a test
// calls apply or install, then frame(), and checks the tree after that.
struct Surface {
    ui_test::FakeScreen screen;
    VBoxContainer *page = nullptr;

    Surface() {
        screen.platform.view = {720, 1280};
        page = screen.root->make_child<VBoxContainer>("Page");
        page->set_rect(Rect2(0, 0, 720, 1280));
    }
    void frame() { screen.frame(); }
    // The parent owns the new node; the returned pointer is a plain view of it and dangles once
    // the parent is freed.
    template <class T> T *add(Control &parent, std::string name) {
        return parent.make_child<T>(std::move(name));
    }
    Button *button(Control &parent, std::string name, std::string text) {
        auto *b = add<Button>(parent, std::move(name));
        b->set_text(std::move(text));
        return b;
    }
    // The 8x8 texture is there because a picture without one is not treated as art. Its own size
    // is ignored so that side decides the layout, and the Begin flag without expansion keeps the
    // column from stretching the picture to the page width, which would spoil the size and shape
    // cases.
    TextureRect *image(Control &parent, std::string name, Vec2 side) {
        auto *t = add<TextureRect>(parent, std::move(name));
        t->set_texture(Texture::create(Image(8, 8, WHITE)));
        t->set_ignore_texture_size(true);
        t->set_custom_minimum_size(side);
        t->set_h_size_flags(SizeFlags{Place::Begin, false});
        return t;
    }
};

bool has_plate(const Button *b) {
    return b->find_child(rmc::PLATE_NAME) != nullptr;
}

// Each button differs from the plain one in a single mark, name, parent or child, so a failing row
// points at one rule. All are dressed by the same pass over the page.
TEST(RelicMenuControls, MarksAndPlacesDecideWhatEachButtonGets) {
    Surface s;
    auto *plain = s.button(*s.page, "Plain", "UPGRADE");
    auto *marked = s.button(*s.page, "Marked", "KEEP");
    marked->set_meta(screen_pass::COMPACT_MARKER, true);
    auto *unmarked = s.button(*s.page, "MarkOff", "STYLE ME");
    // The mark is read by value, not by presence: set to false, it leaves the button as eligible
    // as one without it.
    unmarked->set_meta(screen_pass::COMPACT_MARKER, false);
    auto *bar = s.add<HBoxContainer>(*s.page, std::string(rmc::PAGE_BAR));
    auto *in_bar = s.button(*bar, "InBar", "CLOSE");
    auto *empty = s.button(*s.page, "Empty", "");
    auto *face = s.button(*s.page, "Face", "");
    // This child alone separates the button from the one named Empty, and it is enough to earn a
    // plate.
    s.add<HBoxContainer>(*face, std::string(rmc::ICON_TEXT_FACE));
    auto *check = s.add<CheckBox>(*s.page, "Check");
    check->set_text("Sound");
    auto *auto_box = s.add<CheckBox>(*s.page, "AutoBox");
    auto_box->set_text("Auto");
    auto_box->set_meta(rmc::SKILL_AUTO_BOX, true);
    // The name makes this a catalogue cell, which gets the icon tile mark in place of a plate.
    auto *cell = s.button(*s.page, "SkillCatalogue_fire_bolt", "");

    rmc::apply(NodeRef(s.page));
    s.frame();

    struct Row {
        const Button *button;
        bool plate, floor, tile;
    } rows[] = {
        {plain, true, false, false},   {marked, false, false, false},  {unmarked, true, false, false},
        {in_bar, false, false, false}, {empty, false, false, false},   {face, true, false, false},
        {check, false, false, false},  {auto_box, false, true, false}, {cell, false, false, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.button->name());
        EXPECT_EQ(has_plate(r.button), r.plate);
        EXPECT_EQ(r.button->find_child(rmc::TEXT_FLOOR_NAME) != nullptr, r.floor);
        EXPECT_EQ(r.button->has_meta(rmc::ICON_TILE), r.tile);
        // A plated button's touch target comes with its plate, and nothing else gets one here.
        EXPECT_EQ(r.button->find_child(mobile_touch_targets::NODE_NAME) != nullptr, r.plate);
    }
}

// Four buttons share one pass: one with default values, one with its own height, one with its own
// text unit and one that already wears a skin.
TEST(RelicMenuControls, PlateHeightAndTextComeFromTheDensityMarks) {
    Surface s;
    auto *plain = s.button(*s.page, "Plain", "GO");
    auto *tall = s.button(*s.page, "Tall", "GO");
    // A height set on the button wins over the default PLATE_HEIGHT.
    tall->set_meta(screen_pass::SKILLS_PLATE_HEIGHT, 70);
    auto *measured = s.button(*s.page, "Measured", "GO");
    // Two screen pixels per unit in the text unit: 16 sp read at 2 px each, on a 1:1 screen.
    boost::json::array units{1.0, 2.0};
    measured->set_meta(screen_pass::METRICS, units);
    auto *primary = s.button(*s.page, "Primary", "GO");
    // Skinned before the pass runs. The pass must still add its plate, with the primary role, yet
    // keep the ember box instead of replacing it with the bronze one that the plain button
    // receives.
    button_skin_v2::plate(*primary, *primary, "ember");

    rmc::apply(NodeRef(s.page), "gear");
    s.frame();

    EXPECT_EQ(plain->custom_minimum_size().y, rmc::PLATE_HEIGHT);
    EXPECT_EQ(tall->custom_minimum_size().y, 70);
    EXPECT_EQ(measured->theme_font_size(), 32);
    EXPECT_EQ(plain->theme_stylebox("normal"), button_skin_v2::box("bronze", "normal"));
    // The cast also gives null when a node of that name has another type, so the ASSERT covers
    // both cases before role is read.
    auto *plate = dynamic_cast<rmc::CompactVisualPlate *>(primary->find_child(rmc::PLATE_NAME));
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->role, "primary");
    EXPECT_EQ(primary->theme_stylebox("normal"), button_skin_v2::box("ember", "normal"));
}

// Covers three lifetimes: a page that stays and is asked repeatedly, a page freed between the
// request and the frame, and a page detached but still alive.
TEST(ScreenPasses, ActOnceOnTheLivePartOfASurfaceThatStillExists) {
    Surface s;
    auto *shown = s.button(*s.page, "Shown", "UPGRADE");
    auto *cached = s.add<VBoxContainer>(*s.page, "CachedPage");
    // The cached page stays in the tree under the live one, so the pass meets it while walking and
    // has to stop at the mark.
    cached->set_meta(screen_pass::PAGE_CACHED, true);
    auto *parked = s.button(*cached, "Parked", "UPGRADE");
    auto *tile = s.image(*s.page, "Art", {96, 96});
    auto *parked_tile = s.image(*cached, "ParkedArt", {96, 96});

    // Asked twice in one frame and again in the next: one plate, one backing.
    for (int i = 0; i < 2; ++i) {
        rmc::apply(NodeRef(s.page));
        rmc::apply(NodeRef(s.page));
        ftf::install(NodeRef(s.page));
        ftf::install(NodeRef(s.page));
        s.frame();
    }
    EXPECT_EQ(shown->find_all(std::string(rmc::PLATE_NAME), false).size(), 1u);
    EXPECT_EQ(tile->find_all(std::string(ftf::BACKING), false).size(), 1u);
    EXPECT_FALSE(has_plate(parked));
    EXPECT_EQ(parked_tile->find_child(ftf::BACKING), nullptr);

    // A surface freed (or taken out of the tree) before its pass runs is skipped.
    auto *gone = s.add<VBoxContainer>(*s.page, "Gone");
    auto *gone_button = s.button(*gone, "B", "UPGRADE");
    s.image(*gone, "Art", {96, 96});
    // After the free, gone_button dangles. This reference can still be asked whether the node is
    // alive, so the checks below go through it and not the raw pointer.
    NodeRef gone_ref(gone_button);
    int dressed = 0;
    // The page will be gone after the frame and cannot be searched, so plates and backings are
    // counted as they enter the tree. The connection is declared after dressed and is therefore
    // destroyed first, which keeps the captured reference valid.
    ScopedConnection count = s.screen.tree.node_added.connect(
        [&](Node *n) { dressed += n->name() == rmc::PLATE_NAME || n->name() == ftf::BACKING; });
    rmc::apply(NodeRef(gone));
    ftf::install(NodeRef(gone));
    // Must come after both requests and before the frame, so that the passes are already pending
    // when the page goes away.
    gone->queue_free();
    s.frame();
    EXPECT_FALSE(gone_ref.alive());
    EXPECT_EQ(dressed, 0);

    auto *away = s.add<VBoxContainer>(*s.page, "Away");
    auto *away_button = s.button(*away, "B", "UPGRADE");
    rmc::apply(NodeRef(away));
    // held keeps the detached subtree alive to the end of the test. Dropping the returned pointer
    // would destroy away_button before it is read below.
    std::unique_ptr<Node> held = away->detach();
    s.frame();
    EXPECT_FALSE(has_plate(away_button));
}

// Shape and size both count: 110x96, a ratio of about 1.15, is still backed, while 200x96, about
// 2.1, is not, and neither is a square of 40. Either opt-out mark excludes a tile that would
// otherwise qualify.
TEST(FullTileIconFrame, BacksOnlyLargeSquarishArtWithoutAnOptOut) {
    Surface s;
    struct Case {
        const char *name;
        Vec2 side;
        std::string_view mark;
        bool backed;
    } cases[] = {
        {"Tile", {96, 96}, "", true},
        {"Slightly wide", {110, 96}, "", true},
        {"Banner", {200, 96}, "", false},
        {"Small", {40, 40}, "", false},
        {"NoBacking", {96, 96}, screen_pass::NO_TILE_BACKING, false},
        {"Light", {96, 96}, screen_pass::LIGHT_OVERLAY, false},
    };
    // Kept in the same order as cases, since the checks below pair the two by index.
    std::vector<TextureRect *> images;
    for (const Case &c : cases) {
        images.push_back(s.image(*s.page, c.name, c.side));
        if (!c.mark.empty())
            images.back()->set_meta(c.mark, true);
    }
    // Large and square like the first case, but without a texture, so there is nothing to back.
    auto *no_art = s.add<TextureRect>(*s.page, "NoArt");
    no_art->set_custom_minimum_size({96, 96});
    ftf::install(NodeRef(s.page));
    s.frame();
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        auto *backing = dynamic_cast<Control *>(images[i]->find_child(ftf::BACKING));
        EXPECT_EQ(backing != nullptr, cases[i].backed);
        if (backing) {
            // The backing has to cover the picture exactly, which can be checked only after the
            // frame has laid both out.
            EXPECT_EQ(backing->size(), images[i]->size());
        }
    }
    EXPECT_EQ(no_art->find_child(ftf::BACKING), nullptr);
}

// On a page just the reset button gets a touch target; in a confirmation CANCEL gets one too.
// Unlike apply, this pass adds the target without a plate.
TEST(RelicMenuControls, ResetTargetsFitsOnlyResetButtonsOutsideAConfirmation) {
    for (bool confirmation : {false, true}) {
        SCOPED_TRACE(confirmation ? "confirmation" : "page");
        // A new surface for each round, so targets added in the first cannot satisfy the second.
        Surface s;
        auto *reset = s.button(*s.page, "Reset", "RESET POINTS · FREE");
        auto *other = s.button(*s.page, "Other", "CANCEL");
        rmc::reset_targets(NodeRef(s.page), confirmation);
        s.frame();
        EXPECT_NE(reset->find_child(mobile_touch_targets::NODE_NAME), nullptr);
        EXPECT_EQ(other->find_child(mobile_touch_targets::NODE_NAME) != nullptr, confirmation);
        EXPECT_FALSE(has_plate(reset));
    }
}

// The size limits are inclusive: 24 and 200 pass, 23 and 201 fail. A tip of 41 characters is too
// long, and a picture inside a button or a reward chip is left alone even when its size and tip
// would qualify.
TEST(IconExplain, TwoFramesLaterSizedPicturesWithShortTipsBecomeTappable) {
    Surface s;
    struct Case {
        const char *name;
        Vec2 side;
        std::string tip;
        bool under_button, under_reward, tappable;
    } cases[] = {
        {"Gold", {48, 48}, "Gold", false, false, true},
        {"Smallest", {24, 24}, "Gold", false, false, true},
        {"Largest", {200, 200}, "Gold", false, false, true},
        {"TooSmall", {23, 23}, "Gold", false, false, false},
        {"TooLarge", {201, 201}, "Gold", false, false, false},
        {"NoTip", {48, 48}, "", false, false, false},
        {"LongTip", {48, 48}, std::string(41, 'a'), false, false, false},
        {"InButton", {48, 48}, "Gold", true, false, false},
        {"InReward", {48, 48}, "Gold", false, true, false},
    };
    std::vector<TextureRect *> images;
    for (const Case &c : cases) {
        Control *parent = s.page;
        if (c.under_button)
            parent = s.button(*s.page, std::string(c.name) + "Button", "");
        if (c.under_reward) {
            parent = s.add<HBoxContainer>(*s.page, std::string(c.name) + "Chip");
            // The mark sits on the parent, so the pass has to look above the picture to find it.
            parent->set_meta("inspect_reward", Dict{{"type", "gold"}});
        }
        images.push_back(s.image(*parent, c.name, c.side));
        images.back()->tooltip = c.tip;
    }
    icon_explain::install(NodeRef(s.page));
    s.frame();
    // The first picture does qualify in the end, so finding no mark after one frame shows that the
    // pass waits and does not act at once.
    EXPECT_FALSE(images[0]->has_meta("tap_only"));
    s.frame();
    s.frame();
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(images[i]->has_meta("tap_only"), cases[i].tappable);
    }
}

// watch reports whether it attached a watcher: true the first time, false when one is already
// there or the picture is excluded.
TEST(IconFill, WatchesOnceAndLeavesTheTraysAndOptOutsAlone) {
    Surface s;
    auto *free_art = s.image(*s.page, "Free", {64, 64});
    // The tray itself carries no mark, so the picture in it is excluded by where it sits, while
    // the two below are excluded by their own marks.
    auto *tray = s.add<HBoxContainer>(*s.page, "BuffTray");
    auto *tray_art = s.image(*tray, "InTray", {64, 64});
    auto *off = s.image(*s.page, "Off", {64, 64});
    off->set_meta(screen_pass::ICON_FILL_OFF, true);
    auto *light = s.image(*s.page, "Light", {64, 64});
    light->set_meta(screen_pass::LIGHT_OVERLAY, true);

    EXPECT_TRUE(icon_fill::watch(*free_art));
    EXPECT_FALSE(icon_fill::watch(*free_art));
    for (TextureRect *t : {tray_art, off, light}) {
        SCOPED_TRACE(t->name());
        EXPECT_FALSE(icon_fill::watch(*t));
        // A false result must also leave no watcher node behind.
        EXPECT_EQ(t->find_child(icon_fill::WATCH_KIND), nullptr);
    }
    EXPECT_EQ(free_art->find_all(std::string(icon_fill::WATCH_KIND), false).size(), 1u);
    // Runs the attached watcher through a layout; nothing is compared afterwards, so this step
    // just has to finish without failing.
    s.frame();
}

} // namespace
