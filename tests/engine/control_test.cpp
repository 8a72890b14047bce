/*
 * Builds small node trees and checks the rectangles, signals, theme values and log lines that come
 * out of them. Some geometry follows as soon as a setter runs, but a container sorts its children
 * when the tree is stepped, so a test calls frame() between changing a container's children and
 * checking their rects. A shared fixture holds the platform, tree, interface context and root
 * control, and tests make their own so that no queued layout carries over. Parents own their
 * children; the plain pointers kept by the tests are borrowed.
 */
#include "engine/containers.h"
#include "engine/control.h"
#include "engine/tree.h"
#include "engine/ui.h"

#include "base/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace {

// A tree with an interface and a full-screen root control.
struct Screen {
    // Declaration order matters: the tree is given a pointer to the platform, and the context is
    // built from the tree. Destruction runs in reverse, so the context goes first, then the tree
    // with its nodes, and the platform last.
    FixedPlatform platform;
    Tree tree;
    UiContext ui{tree};
    Control *root = nullptr;

    // The platform is filled in and attached before the root is made, so the full-rect preset has
    // 720 by 1280 to fill. Equal view and pixels mean one pixel per canvas unit.
    Screen() {
        platform.view = {720, 1280};
        platform.pixels = {720, 1280};
        tree.set_platform(&platform);
        root = tree.root().make_child<Control>("Screen");
        root->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    }
    void frame() { tree.step(1.0 / 60); }
};

// The parent owns the new control and the caller borrows it. With the default flags it fills the
// slot its container gives it on both axes.
Control *leaf(Node *parent, std::string name, Vec2 min, SizeFlags h = FILL, SizeFlags v = FILL) {
    auto *c = parent->make_child<Control>(std::move(name));
    c->set_custom_minimum_size(min);
    c->set_h_size_flags(h);
    c->set_v_size_flags(v);
    return c;
}

// Text for failure messages. The casts drop fractions, so 12.5 prints as 12 and two unequal rects
// can read the same; the comparison itself uses the full values.
std::string describe(const Rect2 &r) {
    return std::to_string(int(r.position.x)) + "," + std::to_string(int(r.position.y)) + " " +
           std::to_string(int(r.size.x)) + "x" + std::to_string(int(r.size.y));
}

// With these a child keeps its minimum size on the axis instead of filling the slot: in a row 50
// high, a child 20 high lands at y 15 with CENTER and at y 30 with END.
constexpr SizeFlags CENTER{Place::Center, false};
constexpr SizeFlags END{Place::End, false};

// The build step runs before the first frame and the rects are checked after it. They are in the
// parent's space: a row at y 100 still expects its centred child at y 15.
struct TreeCase {
    std::string name;
    std::function<void(Control &root)> build;
    std::vector<std::pair<std::string, Rect2>> want; // node path under the root, its rect
};

TEST(ContainerTree, ChildRectsAfterTheFirstFrame) {
    std::vector<TreeCase> cases = {
        {"vbox: expand with ratios and a fixed child",
         [](Control &root) {
             auto *box = root.make_child<VBoxContainer>("Box");
             // Set to zero because the default separation of 4 would shift the rows and shrink the
             // space they share.
             box->add_theme_constant_override("separation", 0);
             box->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
             leaf(box, "Top", {0, 80});
             leaf(box, "One", {0, 0}, FILL, EXPAND_FILL);
             auto *three = leaf(box, "Three", {0, 0}, FILL, EXPAND_FILL);
             // Below Top's 80, the remaining 1200 units are shared 1 to 3: One gets 300 from y 80,
             // Three gets 900 from y 380.
             three->set_stretch_ratio(3);
         },
         {{"Box/Top", {0, 0, 720, 80}}, {"Box/One", {0, 80, 720, 300}}, {"Box/Three", {0, 380, 720, 900}}}},
        {"hbox: centre and end alignment, hidden child skipped",
         [](Control &root) {
             auto *row = root.make_child<HBoxContainer>("Row");
             row->add_theme_constant_override("separation", 10);
             // The visible pair needs 100 + 10 + 100 = 210 of the 400, so half of the spare 190
             // puts A at x 95.
             row->set_alignment(BoxAlign::Center);
             row->set_rect(Rect2(0, 100, 400, 50));
             leaf(row, "A", {100, 20}, FILL, CENTER);
             // A hidden child takes neither width nor a separation, so B follows A directly at 95
             // + 100 + 10 = 205.
             leaf(row, "Gone", {500, 20})->hide();
             leaf(row, "B", {100, 20}, FILL, END);
         },
         {{"Row/A", {95, 15, 100, 20}}, {"Row/B", {205, 30, 100, 20}}}},
        {"grid: two columns, the second expands",
         [](Control &root) {
             auto *grid = root.make_child<GridContainer>("Grid");
             // The first column is as wide as its widest cell, 80, and the second takes 300 - 80 -
             // 20 = 200. The first row is 30 high, so C starts at 30 + 6 = 36.
             grid->set_columns(2);
             grid->add_theme_constant_override("h_separation", 20);
             grid->add_theme_constant_override("v_separation", 6);
             grid->set_rect(Rect2(0, 0, 300, 200));
             leaf(grid, "A", {50, 30});
             leaf(grid, "B", {40, 10}, EXPAND_FILL);
             leaf(grid, "C", {80, 20});
         },
         {{"Grid/A", {0, 0, 80, 30}}, {"Grid/B", {100, 0, 200, 30}}, {"Grid/C", {0, 36, 80, 20}}}},
        {"margins keep the child inside",
         [](Control &root) {
             auto *m = root.make_child<MarginContainer>("Margin");
             m->set_margins(Sides(10, 20, 30, 40));
             m->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
             leaf(m, "Body", {10, 10});
         },
         {{"Margin/Body", {10, 20, 680, 1220}}}},
        {"centring at the middle and on the top-left corner",
         [](Control &root) {
             auto *c = root.make_child<CenterContainer>("Middle");
             c->set_rect(Rect2(0, 0, 200, 100));
             leaf(c, "Chip", {50, 20});
             auto *t = root.make_child<CenterContainer>("Corner");
             // The child is now centred on the container's corner, whatever the container's size:
             // half of 8 by 6 gives -4, -3.
             t->set_use_top_left(true);
             t->set_rect(Rect2(100, 100, 10, 10));
             leaf(t, "Dot", {8, 6});
         },
         {{"Middle/Chip", {75, 40, 50, 20}}, {"Corner/Dot", {-4, -3, 8, 6}}}},
        {"a panel's content margins move the child",
         [](Control &root) {
             auto *p = root.make_child<PanelContainer>("Panel");
             // The expected inset is the last argument, 12, with nothing added for the 3: 200 - 24
             // = 176 wide and 100 - 24 = 76 high.
             p->add_theme_stylebox_override("panel", flat_box(Color(0, 0, 0, 1), 0, 3, WHITE, 12));
             p->set_rect(Rect2(0, 0, 200, 100));
             leaf(p, "Body", {10, 10});
         },
         {{"Panel/Body", {12, 12, 176, 76}}}},
        {"nested boxes grow their parents to fit",
         [](Control &root) {
             auto *outer = root.make_child<VBoxContainer>("Outer");
             outer->add_theme_constant_override("separation", 0);
             auto *inner = outer->make_child<HBoxContainer>("Inner");
             // Inner needs 30 + 5 + 20 = 55 by the taller child's 60, and Outer, which is given no
             // rect, grows to the same size.
             inner->add_theme_constant_override("separation", 5);
             leaf(inner, "A", {30, 40});
             leaf(inner, "B", {20, 60});
         },
         {{"Outer", {0, 0, 55, 60}}, {"Outer/Inner", {0, 0, 55, 60}}, {"Outer/Inner/B", {35, 0, 20, 60}}}},
        {"anchor presets with offsets",
         [](Control &root) {
             auto *badge = root.make_child<Control>("Badge");
             badge->set_custom_minimum_size({88, 78});
             badge->set_anchors_and_offsets_preset(LayoutPreset::TopRight, 12);
             auto *bar = root.make_child<Control>("Bar");
             bar->set_custom_minimum_size({0, 96});
             bar->set_anchors_and_offsets_preset(LayoutPreset::BottomWide);
         },
         {{"Badge", {620, 12, 88, 78}}, {"Bar", {0, 1184, 720, 96}}}},
    };
    for (const TreeCase &c : cases) {
        Screen s;
        c.build(*s.root);
        s.frame();
        for (const auto &[path, want] : c.want) {
            // Null if the path is missing or the node is no Control. The assertion then leaves the
            // whole test, so the cases after it do not run, while a wrong rect lets them go on.
            auto *node = dynamic_cast<Control *>(s.root->get_node(path));
            ASSERT_TRUE(node) << c.name << ": no " << path;
            EXPECT_EQ(node->rect(), want) << c.name << ": " << path << " is " << describe(node->rect());
        }
    }
}

TEST(ContainerTree, MinimumSizeChangesReachTheContainerInTheSameFrame) {
    Screen s;
    auto *box = s.root->make_child<VBoxContainer>("Box");
    box->add_theme_constant_override("separation", 0);
    box->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    auto *a = leaf(box, "A", {0, 50});
    auto *b = leaf(box, "B", {0, 50});
    s.frame();
    EXPECT_EQ(b->rect().top(), 50);
    // Connected after the first frame, so the initial placement is not counted. One change from 50
    // to 120 must give one signal of each kind, however many passes the layout takes.
    int resized = 0, min_changed = 0;
    a->resized.connect([&] { ++resized; });
    a->minimum_size_changed.connect([&] { ++min_changed; });
    a->set_custom_minimum_size({0, 120});
    s.frame();
    EXPECT_EQ(a->rect().size.y, 120);
    EXPECT_EQ(b->rect().top(), 120);
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(min_changed, 1);
    // Hiding a child closes the gap; showing it opens it again.
    a->hide();
    s.frame();
    EXPECT_EQ(b->rect().top(), 0);
    a->show();
    s.frame();
    EXPECT_EQ(b->rect().top(), 120);
    // A child added later is placed in the frame it arrives.
    auto *c = leaf(box, "C", {0, 10});
    s.frame();
    EXPECT_EQ(c->rect(), Rect2(0, 170, 720, 10));
}

TEST(ContainerTree, MovingRemovingAndResizingTheViewReSortInTheSameFrame) {
    Screen s;
    auto *box = s.root->make_child<VBoxContainer>("Box");
    box->add_theme_constant_override("separation", 0);
    box->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    auto *a = leaf(box, "A", {0, 30});
    auto *b = leaf(box, "B", {0, 50});
    s.frame();
    box->move_child(b, 0);
    s.frame();
    EXPECT_EQ(b->rect().top(), 0);
    EXPECT_EQ(a->rect().top(), 50);
    // The parent hands over ownership here. The pointer has to be held until the node is added
    // again, or the control would be destroyed.
    std::unique_ptr<Node> taken = box->remove_child(b);
    s.frame();
    EXPECT_EQ(a->rect().top(), 0);
    // Re-attached elsewhere, it is placed by its new parent.
    auto *row = s.root->make_child<HBoxContainer>("Row");
    row->add(std::move(taken));
    s.frame();
    // The row was given no rect, so it grows to the minimum of the child it received, 0 by 50.
    EXPECT_EQ(row->rect().size, Vec2(0, 50));
    // The view turns: the full-screen controls follow.
    s.platform.view = {1280, 720};
    // The new view size is a plain assignment, so the test sends the notice that goes with it.
    s.tree.notify(Notice::ViewResized);
    s.frame();
    EXPECT_EQ(s.root->rect(), Rect2(0, 0, 1280, 720));
    EXPECT_EQ(a->rect().size.x, 1280);
}

TEST(ContainerTree, AnchoredControlsFollowTheirParentsSize) {
    Screen s;
    auto *frame = s.root->make_child<Control>("Frame");
    frame->set_rect(Rect2(0, 0, 200, 100));
    auto *fill = frame->make_child<Control>("Fill");
    fill->set_anchors_and_offsets_preset(LayoutPreset::FullRect, 5);
    s.frame();
    EXPECT_EQ(fill->rect(), Rect2(5, 5, 190, 90));
    // The inset of 5 on each side is kept: 300 - 10 = 290 and 50 - 10 = 40.
    frame->set_size({300, 50});
    EXPECT_EQ(fill->rect(), Rect2(5, 5, 290, 40)); // at once, no frame needed
    // A control never shrinks below its minimum.
    fill->set_custom_minimum_size({0, 60});
    s.frame();
    EXPECT_EQ(fill->rect().size.y, 60);
}

TEST(ControlGeometry, MovingThroughTheCanvasItemMovesTheOffsets) {
    Screen s;
    auto *frame = s.root->make_child<Control>("Frame");
    frame->set_rect(Rect2(0, 0, 200, 100));
    auto *chip = frame->make_child<Control>("Chip");
    // This sets the anchors alone; the rect set next is turned into offsets from the parent's
    // bottom right corner.
    chip->set_anchors_preset(LayoutPreset::BottomRight);
    chip->set_rect(Rect2(150, 60, 40, 30));
    s.frame();
    // Calls go through the base type on purpose: a move made by code that knows just a CanvasItem
    // must still reach the control's offsets, or the next layout would undo it.
    CanvasItem &item = *chip;
    item.set_position({100, 20});
    EXPECT_EQ(chip->rect(), Rect2(100, 20, 40, 30));
    // The parent grows by 100 on both axes, so the chip goes from 100, 20 to 200, 120.
    frame->set_size({300, 200}); // anchored at the bottom right: it keeps its distance from there
    s.frame();
    EXPECT_EQ(chip->rect(), Rect2(200, 120, 40, 30));
    // A full transform moves the offsets too, and the next layout keeps it.
    item.set_transform(Transform2D::make({10, 10}, 0.5f, {1, 1}));
    // Asks for a layout although nothing changed size, to show that it leaves the rotation of 0.5
    // in place. The rect itself does not include the rotation.
    chip->queue_layout();
    s.frame();
    EXPECT_EQ(chip->rect(), Rect2(10, 10, 40, 30));
    EXPECT_FLOAT_EQ(chip->transform().x.x, std::cos(0.5f));
    frame->set_size({200, 100});
    EXPECT_EQ(chip->rect(), Rect2(-90, -90, 40, 30));
}

TEST(ControlTheme, EachTreeHasItsOwnInterfaceWhileItLives) {
    Screen a, b;
    Tree bare;
    auto *in_bare = bare.root().make_child<Control>("Bare");
    EXPECT_EQ(a.root->ui(), &a.ui);
    EXPECT_EQ(b.root->ui(), &b.ui);
    EXPECT_EQ(in_bare->ui(), nullptr);
    // Held by pointer so that the test can end the two contexts in a chosen order, the older one
    // first.
    auto second = std::make_unique<UiContext>(bare);
    EXPECT_EQ(in_bare->ui(), second.get());
    auto third = std::make_unique<UiContext>(bare); // a later one takes over
    EXPECT_EQ(in_bare->ui(), third.get());
    second.reset(); // and the earlier one's end leaves it in place
    EXPECT_EQ(in_bare->ui(), third.get());
    third.reset();
    EXPECT_EQ(in_bare->ui(), nullptr);
    EXPECT_EQ(a.root->ui(), &a.ui);
}

TEST(ControlGeometry, GlobalRectAndScreenScaleGoThroughEveryTransform) {
    Screen s;
    s.platform.pixels = {1440, 2560}; // two pixels per canvas unit
    auto *holder = s.root->make_child<Control>("Holder");
    holder->set_rect(Rect2(100, 50, 400, 400));
    holder->set_scale({0.5f, 0.25f});
    auto *chip = holder->make_child<Control>("Chip");
    chip->set_rect(Rect2(40, 80, 100, 40));
    s.frame();
    // The holder's scale and position apply in turn: 100 + 40 * 0.5 = 120 and 50 + 80 * 0.25 = 70.
    // The screen scale also takes in the two pixels per unit, so 0.5 and 0.25 become 1 and 0.5.
    EXPECT_EQ(chip->global_rect(), Rect2(120, 70, 50, 10));
    EXPECT_EQ(chip->screen_scale(), Vec2(1.0f, 0.5f));
    holder->set_scale({0, 0});
    EXPECT_EQ(chip->screen_scale(), Vec2(0.01f, 0.01f)); // never zero: sizes are divided by it
}

TEST(ControlGeometry, SizesFromADivisionByZeroStayFinite) {
    Screen s;
    auto *c = s.root->make_child<Control>("C");
    c->set_custom_minimum_size({std::numeric_limits<float>::infinity(), -5});
    // The test asks for finite results here, not for particular values; for the custom minimum
    // above, infinity and a negative number must both become 0.
    c->set_rect(Rect2(std::nanf(""), 0, 10, std::nanf("")));
    s.frame();
    EXPECT_EQ(c->custom_minimum_size(), Vec2(0, 0));
    EXPECT_TRUE(std::isfinite(c->rect().position.x));
    EXPECT_TRUE(std::isfinite(c->rect().size.y));
}

TEST(ControlGeometry, TouchesLandOnTheRectNotThePlate) {
    Screen s;
    auto *button = s.root->make_child<Control>("Button");
    auto plate = flat_box(Color(1, 0, 0, 1));
    plate->set_expand_margins(Sides(-2.5f));
    button->add_theme_stylebox_override("normal", plate);
    button->set_rect(Rect2(0, 0, 200, 48));
    // The plate is drawn 2.5 inside the rect, from y 2.5 to 45.5, so the points at 0.5 and 47.5
    // miss the plate but must still hit the control.
    EXPECT_TRUE(button->has_point({100, 0.5f}));
    EXPECT_TRUE(button->has_point({100, 47.5f}));
    EXPECT_FALSE(button->has_point({100, 48.5f}));
    EXPECT_FLOAT_EQ(button->theme_stylebox("normal")->drawn_rect(Rect2(button->rect())).size.y, 43);
}

TEST(ControlTheme, OwnOverridesComeFirstThenTheDefaultTheme) {
    Screen s;
    auto *box = s.root->make_child<VBoxContainer>("Box");
    EXPECT_EQ(box->separation(), 4);
    // The entry is filed under BoxContainer, yet a VBoxContainer finds it.
    s.ui.theme().set_constant("BoxContainer", "separation", 9);
    EXPECT_EQ(box->separation(), 9);
    box->add_theme_constant_override("separation", 2);
    EXPECT_EQ(box->separation(), 2);
    // No inheritance: a child box reads the theme, not its parent's override.
    auto *inner = box->make_child<VBoxContainer>("Inner");
    EXPECT_EQ(inner->separation(), 9);
    EXPECT_EQ(box->theme_color("no_such_colour", Color(0.5f, 0.5f, 0.5f)), Color(0.5f, 0.5f, 0.5f));
    // Removing the override uncovers the theme's 9 again, not the built-in 4.
    box->remove_theme_constant_override("separation");
    EXPECT_EQ(box->separation(), 9);
}

// Grows its minimum every time it is placed: a layout that never settles.
class Restless : public Control {
public:
    // The width of 10 gives the first placement a size other than empty, which is what starts the
    // growth.
    Restless() : Control("Restless") { set_custom_minimum_size({10, 0}); }
    int grow = 0;

protected:
    Vec2 content_minimum_size() override { return {0, float(grow)}; }
    // Each resize raises the minimum height by one, which asks for a new layout, which resizes the
    // control again: 1, 2, 3 and so on.
    void on_resized() override {
        ++grow;
        update_minimum_size();
    }
};

TEST(ContainerTree, ALayoutThatNeverSettlesIsLoggedOnceWithItsPath) {
    log_line::TestSink sink;
    Screen s;
    auto *box = s.root->make_child<VBoxContainer>("Box");
    box->make_child<Restless>();
    s.frame();
    s.frame();
    // A line counts if it has both the tag and the parent's path. Two frames were run, so a
    // warning repeated per frame would give 2.
    int hits = 0;
    for (const std::string &l : sink.lines())
        if (l.find("UI_LAYOUT") != std::string::npos && l.find("Screen/Box") != std::string::npos)
            ++hits;
    EXPECT_EQ(hits, 1);
}

// Grows once when it is first placed: a layout that converges on its second pass.
class GrowsOnce : public Control {
public:
    GrowsOnce() : Control("GrowsOnce") {}
    bool grown = false;

protected:
    Vec2 content_minimum_size() override { return {0, grown ? 40.0f : 0.0f}; }
    void on_resized() override {
        if (grown)
            return;
        // Set before the update, so that the minimum already reads 40 when it is asked for and the
        // resize that follows returns early.
        grown = true;
        update_minimum_size();
    }
};

// A screen that measures several times in one frame before it builds (its own layout passes) uses
// none of the frame's settle rounds: what it builds after converges without a warning.
TEST(ContainerTree, LayoutPassesAScreenAsksForAreNoSettleRounds) {
    log_line::TestSink sink;
    Screen s;
    auto *box = s.root->make_child<VBoxContainer>("Box");
    // The box is 720 wide, so the new child is resized at its first placement even though its own
    // minimum is still zero.
    box->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    s.frame();
    GrowsOnce *once = nullptr;
    s.tree.defer(box, [&s, box, &once] {
        // One pass more than a frame's allowance of settle rounds. If these passes counted, none
        // would be left for the child made after them, which needs a second pass.
        for (int i = 0; i < Tree::MAX_SETTLE_ROUNDS + 1; ++i)
            s.ui.run_layout();
        once = box->make_child<GrowsOnce>();
    });
    s.frame();
    s.frame();
    ASSERT_TRUE(once);
    EXPECT_TRUE(once->grown);
    for (const std::string &l : sink.lines())
        EXPECT_EQ(l.find("UI_LAYOUT"), std::string::npos) << l;
}

TEST(Scroll, ContentScrollsWithinItsRangeAndToAChild) {
    Screen s;
    auto *scroll = s.root->make_child<ScrollContainer>("Scroll");
    scroll->set_rect(Rect2(0, 0, 300, 400));
    auto *list = scroll->make_child<VBoxContainer>("List");
    list->add_theme_constant_override("separation", 0);
    std::vector<Control *> rows;
    // Ten rows of 100 make 1000 units of content in a window of 400, hence a range of 600.
    for (int i = 0; i < 10; ++i)
        rows.push_back(leaf(list, "Row" + std::to_string(i), {0, 100}));
    s.frame();
    EXPECT_EQ(list->rect(), Rect2(0, 0, 300, 1000));
    EXPECT_EQ(scroll->max_scroll_vertical(), 600);
    EXPECT_EQ(scroll->max_scroll_horizontal(), 0);
    // The false argument asks about the vertical axis, as the change of vertical mode at the end
    // of the test shows.
    EXPECT_TRUE(scroll->indicator_visible(false));

    scroll->set_scroll_vertical(-50);
    EXPECT_EQ(scroll->scroll_vertical(), 0);
    scroll->set_scroll_vertical(5000);
    EXPECT_EQ(scroll->scroll_vertical(), 600);
    EXPECT_EQ(list->rect().top(), -600);

    // Row 1 spans 100 to 200 and lies above the window, so scrolling stops once its top edge is at
    // the window's top.
    scroll->ensure_control_visible(rows[1]);
    EXPECT_EQ(scroll->scroll_vertical(), 100);
    // Row 6 ends at 700 and lies below the window, so its bottom edge is aligned instead: 700 -
    // 400 = 300.
    scroll->ensure_control_visible(rows[6]);
    EXPECT_EQ(scroll->scroll_vertical(), 300);
    scroll->ensure_control_visible(rows[5]); // already shown
    EXPECT_EQ(scroll->scroll_vertical(), 300);

    scroll->wheel(1);
    EXPECT_EQ(scroll->scroll_vertical(), 360);

    // Content that shrinks pulls the position back inside the range; without overflow it is 0.
    for (int i = 3; i < 10; ++i)
        rows[i]->hide();
    // The three rows left need 300 of the 400, so the range is empty and the position falls from
    // 360 to 0.
    s.frame();
    EXPECT_EQ(scroll->max_scroll_vertical(), 0);
    EXPECT_EQ(scroll->scroll_vertical(), 0);
    EXPECT_FALSE(scroll->indicator_visible(false));
    scroll->set_vertical_mode(ScrollMode::Always);
    EXPECT_TRUE(scroll->indicator_visible(false));
}

TEST(Scroll, AnAxisSwitchedOffFitsTheChildAndSetsTheMinimum) {
    Screen s;
    auto *scroll = s.root->make_child<ScrollContainer>("Scroll");
    // With the vertical axis off, the container has to be as tall as its child, so it takes on the
    // 200 without being given a rect.
    scroll->set_vertical_mode(ScrollMode::Off);
    leaf(scroll, "Body", {50, 200});
    s.frame();
    EXPECT_EQ(scroll->rect().size.y, 200);
    scroll->set_scroll_vertical(40);
    EXPECT_EQ(scroll->scroll_vertical(), 0);
}

} // namespace
