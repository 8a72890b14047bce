// Touch helpers on a bare tree, driven by scripted pointer events through the input router: tap
// targets, scroll-tap buttons, drag-to-scroll surfaces, hold to repeat on a manual clock, touch
// targets across screen scales and label pins.
//
// The screen is 720 units wide at two screen pixels per unit unless a test says otherwise, so the
// router's 12-pixel drag claim is 6 units while the tap slop is 14 units.

#include "base/clock.h"
#include "engine/containers.h"
#include "engine/input.h"
#include "engine/style_box.h"
#include "engine/widgets.h"
#include "ui/drag_scroll_surface.h"
#include "ui/hold_repeat.h"
#include "ui/menu_label_pin.h"
#include "ui/mobile_touch_targets.h"
#include "ui/scroll_tap_button.h"
#include "ui/window_kit.h"
#include "ui_test_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace wk = window_kit;

// The router is built from the tree inside base, so base must stay declared above it. Tests send
// pointer events through the router and call frame whenever changed sizes have to be laid out.
struct Screen {
    ui_test::FakeScreen base;
    InputRouter router{base.tree};
    Control *root = nullptr;
    ScrollContainer *list = nullptr;
    VBoxContainer *rows = nullptr;

    explicit Screen(int pixel_width = 1440) {
        base.platform.view = {720, 1280};
        // The multiplication comes first on purpose: 360 x 1280 / 720 is 640, whereas 1280 / 720
        // in integers would be 1 and lose the screen's shape.
        base.platform.pixels = {pixel_width, pixel_width * 1280 / 720};
        root = base.root;
        // The root and the filler let the pointer through, so a press beside a control reaches
        // what lies behind it, such as the list.
        root->set_mouse_filter(MouseFilter::Ignore);
        // A vertical list 600 high with 2000 units of rows.
        list = root->make_child<ScrollContainer>("List");
        list->set_rect(Rect2(0, 0, 720, 600));
        rows = list->make_child<VBoxContainer>("Rows");
        // Without gaps the rows touch each other, and the content is exactly as high as the rows
        // together.
        rows->add_theme_constant_override("separation", 0);
        auto *filler = rows->make_child<Control>("Filler");
        filler->set_custom_minimum_size({0, 2000});
        filler->set_mouse_filter(MouseFilter::Ignore);
        // The layout runs once here. Rows added later have no final place until the next frame, so
        // tests call frame before asking for a row's middle.
        frame();
    }
    void frame() { base.frame(); }
    Tree &tree() { return base.tree; }

    // A control at a fixed rect outside the list.
    template <class T> T *loose(std::string name, Rect2 r) {
        // The list covers y 0 to 600, so the tests place these controls from 700 down to keep
        // presses from landing on both.
        auto *c = root->make_child<T>(std::move(name));
        c->set_rect(r);
        return c;
    }
    // A row of the list, before the filler.
    template <class T> T *row(std::string name, float height = 100) {
        // Inserting at index 0 puts each new row at the top of the list, above the ones added
        // earlier, where it is in view without scrolling.
        auto *c = static_cast<T *>(rows->insert_child(0, std::make_unique<T>(std::move(name))));
        c->set_custom_minimum_size({0, height});
        return c;
    }
    static Vec2 middle(Control *c) { return c->global_rect().center(); }
    // A move is sent even when the distance is zero, so a plain tap also passes through the move
    // handling.
    void press_move_release(Vec2 at, Vec2 by) {
        router.pointer_down(at);
        router.pointer_move(at + by);
        router.pointer_up(at + by);
    }
};

// The slop is a straight-line distance: (10, 11) is about 14.9 units and fails although neither
// axis exceeds 14. The target's own movement is held to the same limit, and exactly 14 still
// counts as a tap.
TEST(TapOnly, ATapMovesAtMostTheSlopWhileTheTargetStaysPut) {
    struct Case {
        const char *name;
        Vec2 finger;  // how far the finger travels between press and release
        Vec2 shifted; // how far the target moves meanwhile
        bool fires;
    };
    const std::vector<Case> cases = {
        {"still", {0, 0}, {0, 0}, true},
        {"14 units", {14, 0}, {0, 0}, true},
        {"14 units down", {0, 14}, {0, 0}, true},
        {"15 units", {15, 0}, {0, 0}, false},
        {"diagonal past the slop", {10, 11}, {0, 0}, false},
        {"target moved 14", {0, 0}, {14, 0}, true},
        {"target moved 15", {0, 0}, {0, 15}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        auto *target = s.loose<PanelContainer>("Target", Rect2(100, 700, 200, 200));
        int taps = 0;
        wk::tap_only(*target, [&taps] { ++taps; });
        const Vec2 at = Screen::middle(target);
        s.router.pointer_down(at);
        s.router.pointer_move(at + c.finger);
        // The target moves after the finger's last move, so the release itself has to compare the
        // target's place with the one it had at the press.
        target->set_position(target->position() + c.shifted);
        s.router.pointer_up(at + c.finger);
        EXPECT_EQ(taps, c.fires ? 1 : 0);
    }
}

// The badge sits in the card's top left corner, 80 units square. A point 200 units right of the
// card's middle is therefore on the card but clear of the badge.
TEST(TapOnly, InAListADragScrollsAndTheInnermostTargetTakesTheTap) {
    Screen s;
    auto *card = s.row<PanelContainer>("Card", 200);
    auto *badge = card->make_child<PanelContainer>("Badge");
    badge->set_custom_minimum_size({80, 80});
    badge->set_h_size_flags({Place::Begin, false});
    badge->set_v_size_flags({Place::Begin, false});
    std::vector<std::string> taps;
    wk::tap_only(*card, [&] { taps.push_back("card"); });
    wk::tap_only(*badge, [&] { taps.push_back("badge"); });
    s.frame();

    // 12 screen pixels up (6 units): the list takes it, no tap.
    s.press_move_release(Screen::middle(card) + Vec2(200, 0), {0, -6});
    EXPECT_TRUE(taps.empty());
    EXPECT_GT(s.list->scroll_vertical(), 0);
    // The scroll is undone before the taps so that the badge is fully in view again for the
    // presses below.
    s.list->set_scroll_vertical(0);
    s.frame();

    s.press_move_release(Screen::middle(badge), {});
    s.press_move_release(Screen::middle(card) + Vec2(200, 0), {});
    // The tap on the badge adds one entry and not two, so the card around it does not see that
    // press as its own.
    EXPECT_EQ(taps, (std::vector<std::string>{"badge", "card"}));

    // A second call replaces the action.
    wk::tap_only(*card, [&] { taps.push_back("card again"); });
    s.press_move_release(Screen::middle(card) + Vec2(200, 0), {});
    EXPECT_EQ(taps.back(), "card again");
    // Three entries in total show that the earlier action no longer runs beside its replacement.
    EXPECT_EQ(taps.size(), 3u);
}

// What a scroll-tap button reported, and whether it fired.
struct Heard {
    // The on and off signals in the order they came, so {true, false} is one complete gesture and
    // an empty list means that the button never reacted.
    std::vector<bool> feedback;
    int pressed = 0;
};

// The handlers keep a reference to the record, so it has to stay alive for as long as the button
// can still send signals.
ScrollTapButton *listened(ScrollTapButton *b, Heard &h) {
    b->gesture_feedback.connect([&h](bool on) { h.feedback.push_back(on); });
    b->pressed.connect([&h] { ++h.pressed; });
    return b;
}

// At two pixels per unit, 5.5 units are 11 pixels and stay a tap, while 6 units reach the 12-pixel
// claim and go to the list. Feedback ends in both cases, but only the tap presses.
TEST(ScrollTapButton, TapsDragsHoldsAndDisabledPressesInAList) {
    struct Case {
        const char *name;
        bool disabled;
        Vec2 drag; // units
        bool hold;
        std::vector<bool> feedback;
        int pressed;
        bool scrolled;
    };
    const std::vector<Case> cases = {
        {"tap", false, {0, 0}, false, {true, false}, 1, false},
        {"11 pixels is still a tap", false, {0, -5.5f}, false, {true, false}, 1, false},
        {"12 pixels scrolls", false, {0, -6}, false, {true, false}, 0, true},
        {"a hold used the press", false, {0, 0}, true, {true, false}, 0, false},
        {"disabled only scrolls", true, {0, -30}, false, {}, 0, true},
        {"disabled tap", true, {0, 0}, false, {}, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        Heard h;
        auto *b = listened(s.row<ScrollTapButton>("Tile"), h);
        // A disabled button gives no feedback and no press, yet a drag that starts on it must
        // still scroll, or disabled tiles would be dead spots in the list.
        b->set_disabled(c.disabled);
        s.frame();
        const Vec2 at = Screen::middle(b);
        s.router.pointer_down(at);
        // The flag is set while the finger is down, the way a long press would set it. The release
        // must then end the feedback without pressing as well.
        if (c.hold)
            b->hold_used = true;
        s.router.pointer_move(at + c.drag);
        s.router.pointer_up(at + c.drag);
        EXPECT_EQ(h.feedback, c.feedback);
        EXPECT_EQ(h.pressed, c.pressed);
        EXPECT_EQ(s.list->scroll_vertical() > 0, c.scrolled);
        EXPECT_FALSE(b->gesture_active());
    }
}

// There is no list here to take the drag over, so the button has to give up the tap by itself at
// the same 6 units.
TEST(ScrollTapButton, OutsideAListADragIsNoTapEither) {
    Screen s;
    Heard h;
    auto *b = listened(s.loose<ScrollTapButton>("Loose", Rect2(100, 700, 200, 100)), h);
    const Vec2 at = Screen::middle(b);
    s.press_move_release(at, {6, 0});
    EXPECT_EQ(h.feedback, (std::vector<bool>{true, false}));
    EXPECT_EQ(h.pressed, 0);
}

TEST(ScrollTapButton, APressTakenAwayEndsItsFeedback) {
    Screen s;
    Heard h;
    auto *b = listened(s.loose<ScrollTapButton>("Loose", Rect2(100, 700, 200, 100)), h);
    s.router.pointer_down(Screen::middle(b));
    EXPECT_TRUE(b->gesture_active());
    // Hiding the button must end the feedback at once and not wait for the release. The release
    // that follows finds no gesture and adds neither a press nor a second off signal.
    b->hide();
    EXPECT_EQ(h.feedback, (std::vector<bool>{true, false}));
    s.router.pointer_up(Screen::middle(b));
    EXPECT_EQ(h.pressed, 0);
    EXPECT_EQ(h.feedback.size(), 2u);
}

TEST(ScrollTapButton, TheActiveGestureLastsWhileTheDragDoes) {
    Screen s;
    auto *b = s.row<ScrollTapButton>("Tile");
    s.frame();
    EXPECT_FALSE(scroll_tap_button::active_gesture(s.list));
    EXPECT_FALSE(scroll_tap_button::active_gesture(nullptr));
    const Vec2 at = Screen::middle(b);
    s.router.pointer_down(at);
    EXPECT_FALSE(scroll_tap_button::active_gesture(s.list)) << "a press is no drag yet";
    // Twenty units are 40 pixels, well past the claim, so the press turns into a drag with this
    // one move.
    s.router.pointer_move(at + Vec2(0, -20));
    EXPECT_TRUE(scroll_tap_button::active_gesture(s.list));
    s.router.pointer_up(at + Vec2(0, -20));
    EXPECT_FALSE(scroll_tap_button::active_gesture(s.list));

    // The owner of a drag leaves the tree: the stale gesture is cleared.
    s.router.pointer_down(Screen::middle(b));
    s.router.pointer_move(Screen::middle(b) + Vec2(0, -20));
    ASSERT_TRUE(scroll_tap_button::active_gesture(s.list));
    // remove_child hands over ownership and free_later takes it. No pointer event comes before the
    // next check, so leaving the tree is enough to end the gesture.
    s.tree().free_later(b->parent()->remove_child(b));
    EXPECT_FALSE(scroll_tap_button::active_gesture(s.list));
}

// The strip lies inside the panel and the list around it, so one install has to search both down
// and up, while the unrelated scroll area stays untouched. Of the buttons only the plain one is
// adopted: the others are a scroll-tap button, a tap_only target and a check box.
TEST(DragScrollSurface, InstallMakesSurfacesOfTheAreasInsideAndAboveAndAdoptsPlainButtons) {
    Screen s;
    auto *panel = s.row<VBoxContainer>("Panel", 300);
    auto *strip = panel->make_child<ScrollContainer>("Strip");
    strip->set_horizontal_mode(ScrollMode::Auto);
    strip->set_vertical_mode(ScrollMode::Off);
    auto *strip_row = strip->make_child<HBoxContainer>("StripRow");
    auto *plain = strip_row->make_child<Button>("Plain", "Plain");
    auto *tile = strip_row->make_child<ScrollTapButton>("Tile", "Tile");
    auto *target = strip_row->make_child<Button>("Target", "Target");
    wk::tap_only(*target, [] {});
    auto *check = panel->make_child<CheckBox>("Check", "Check");
    auto *outside = s.loose<ScrollContainer>("Outside", Rect2(0, 700, 100, 100));
    s.frame();

    drag_scroll_surface::install(NodeRef(panel));
    for (ScrollContainer *area : {s.list, strip}) {
        EXPECT_TRUE(area->background_drag_enabled()) << area->name();
        EXPECT_TRUE(area->has_meta(drag_scroll_surface::SURFACE_MARK)) << area->name();
    }
    EXPECT_FALSE(outside->background_drag_enabled());
    EXPECT_TRUE(plain->has_meta(drag_scroll_surface::ADOPTED_MARK));
    for (Button *b : std::vector<Button *>{tile, target, check})
        EXPECT_FALSE(b->has_meta(drag_scroll_surface::ADOPTED_MARK)) << b->name();

    // Idempotent: one hook per button.
    drag_scroll_surface::install(NodeRef(panel));
    drag_scroll_surface::adopt(NodeRef(plain));
    int hooks = 0;
    // Adopting adds a child named ScrollTap to the button. Three chances to add it must leave one,
    // or a single tap could be handled more than once.
    for (Node *c : plain->children())
        hooks += c->name() == "ScrollTap";
    EXPECT_EQ(hooks, 1);
}

TEST(DragScrollSurface, AGoneOrLooseSurfaceIsLeftAlone) {
    Screen s;
    NodeRef gone;
    {
        auto *doomed = s.row<VBoxContainer>("Doomed");
        gone = NodeRef(doomed);
        s.tree().free_later(doomed->parent()->remove_child(doomed));
        // The removed row is destroyed by this frame, not by the removal, so the reference goes
        // dead only now.
        s.frame();
    }
    ASSERT_FALSE(gone.alive());
    drag_scroll_surface::install(gone);
    drag_scroll_surface::adopt(gone);
    // The list was the dead row's ancestor, so it would have become a surface had the first
    // install gone ahead.
    EXPECT_FALSE(s.list->background_drag_enabled());

    // This container never enters a tree, which is a different case from the dead reference: the
    // nodes are alive, but install and adopt must still leave them unmarked.
    ScrollContainer loose("Loose");
    auto *b = loose.make_child<Button>("B");
    drag_scroll_surface::install(NodeRef(&loose));
    drag_scroll_surface::adopt(NodeRef(b));
    EXPECT_FALSE(loose.background_drag_enabled());
    EXPECT_FALSE(b->has_meta(drag_scroll_surface::ADOPTED_MARK));
}

TEST(DragScrollSurface, AnAdoptedButtonWhoseListMovedUnderTheFingerDoesNotFire) {
    Screen s;
    auto *b = s.row<Button>("Plain");
    int taps = 0;
    b->pressed.connect([&taps] { ++taps; });
    s.frame();
    drag_scroll_surface::install(NodeRef(s.root));
    ASSERT_TRUE(b->has_meta(drag_scroll_surface::ADOPTED_MARK));

    s.press_move_release(Screen::middle(b), {});
    EXPECT_EQ(taps, 1);

    // The wheel scrolls the list 30 units while the finger is down.
    const Vec2 at = Screen::middle(b);
    s.router.pointer_down(at);
    // The finger stays still while the content moves 30 units under it, more than the 14-unit
    // slop. Judging by the finger alone would fire the button.
    s.list->set_scroll_vertical(30);
    s.frame();
    s.router.pointer_up(at);
    EXPECT_EQ(taps, 1);

    // The list's own background drags it now.
    s.list->set_scroll_vertical(0);
    s.frame();
    // At y 500 the press is below the 100-unit row and over the filler, which ignores the pointer,
    // so it is the list itself that takes the drag.
    s.press_move_release(Vec2(360, 500), {0, -40});
    EXPECT_GT(s.list->scroll_vertical(), 0);
}

// A held button on a manual clock: the frames advance the clock 10 ms each.
struct Hold {
    // At 720 pixels across, one unit is one screen pixel, so the slide distances in these tests
    // can be read either way.
    Screen s{720};
    ManualClock clock;
    Button *button = nullptr;
    std::vector<double> at; // the clock's time at each press, in ms
    double press_cost_ms = 0;

    // The button is made in the constructor body, after the screen, the clock and the record it is
    // connected to have been built.
    Hold() { button = make(); }
    Button *make() {
        auto *b = s.loose<Button>("LevelUp", Rect2(100, 800, 200, 100));
        hook(b);
        return b;
    }
    // The key stays the same for every button made here, which lets a hold carry on when one
    // button replaces another.
    void hook(Button *b) {
        hold_repeat::attach(*b, "LevelUp_1", clock);
        b->pressed.connect([this] {
            // The time is noted before the cost is added, so it marks the start of the press.
            // Moving the clock inside the handler is what makes the press look slow to the helper.
            at.push_back(clock.monotonic_ms());
            clock.advance_ms(press_cost_ms);
        });
    }
    // The clock moves before each frame, so presses fall on whole steps of 10 ms. Time added by
    // press_cost_ms is not counted, so a run with slow presses covers more than ms on the clock.
    void run_ms(double ms) {
        for (double t = 0; t < ms; t += 10) {
            clock.advance_ms(10);
            s.frame();
        }
    }
    std::vector<double> gaps() const {
        std::vector<double> out;
        // Starting at 1 gives one gap fewer than there are presses, and an empty result for none
        // or one.
        for (size_t i = 1; i < at.size(); ++i)
            out.push_back(at[i] - at[i - 1]);
        return out;
    }
};

// The first press comes at 400 ms. Nine steps of 90 bring the tenth to 1210, and from there steps
// of 50 give 1260, 1310 and so on, so 1600 ms hold 17 presses.
TEST(HoldRepeat, TheRepeatTimeline) {
    Hold h;
    const Vec2 at = Screen::middle(h.button);
    h.s.router.pointer_down(at);
    EXPECT_EQ(hold_repeat::active(h.s.tree()), "LevelUp_1");
    h.run_ms(1600);
    ASSERT_GE(h.at.size(), 14u);
    EXPECT_DOUBLE_EQ(h.at[0], 400);
    const std::vector<double> gaps = h.gaps();
    for (size_t i = 0; i < gaps.size(); ++i) {
        SCOPED_TRACE(i);
        // Repeats 2 to 10 come 0.09 s apart, from the eleventh on 0.05 s.
        EXPECT_DOUBLE_EQ(gaps[i], i < 9 ? 90 : 50);
    }
    const size_t before = h.at.size();
    h.s.router.pointer_up(at);
    EXPECT_EQ(h.at.size(), before) << "the release of a press that repeated is no extra tap";
    EXPECT_EQ(hold_repeat::active(h.s.tree()), "");
    h.run_ms(500);
    EXPECT_EQ(h.at.size(), before);
}

TEST(HoldRepeat, AShortTapPressesOnceAndASlowPressSetsTheFloor) {
    {
        Hold h;
        const Vec2 at = Screen::middle(h.button);
        h.s.router.pointer_down(at);
        h.run_ms(300);
        h.s.router.pointer_up(at);
        h.run_ms(500);
        // The release at 300 ms comes before the first repeat at 400, so the one press is the
        // ordinary tap, and the later frames add none.
        EXPECT_EQ(h.at.size(), 1u);
    }
    Hold h;
    // With the cost set before the hold starts, the press at 400 ends at 470 and the next one
    // starts at 540.
    h.press_cost_ms = 70;
    h.s.router.pointer_down(Screen::middle(h.button));
    h.run_ms(1500);
    ASSERT_GE(h.at.size(), 4u);
    EXPECT_DOUBLE_EQ(h.at[0], 400);
    for (double gap : h.gaps())
        EXPECT_DOUBLE_EQ(gap, 140) << "twice the 70 ms a press takes, more than the 90 ms step";
}

TEST(HoldRepeat, WhatStopsAHold) {
    struct Case {
        const char *name;
        std::function<void(Hold &, Vec2)> act;
        bool stops;
    };
    const std::vector<Case> cases = {
        {"a 24-pixel slide", [](Hold &h, Vec2 at) { h.s.router.pointer_move(at + Vec2(24, 0)); }, false},
        {"a 25-pixel slide", [](Hold &h, Vec2 at) { h.s.router.pointer_move(at + Vec2(25, 0)); }, true},
        {"disabled", [](Hold &h, Vec2) { h.button->set_disabled(true); }, true},
        {"hidden", [](Hold &h, Vec2) { h.button->hide(); }, true},
        {"gone", [](Hold &h, Vec2) { h.s.tree().free_later(h.s.root->remove_child(h.button)); }, true},
        {"the pointer cancelled", [](Hold &h, Vec2) { h.s.router.pointer_cancel(); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Hold h;
        const Vec2 at = Screen::middle(h.button);
        h.s.router.pointer_down(at);
        // After 450 ms only the press at 400 has happened; the next is due at 490. A hold that
        // goes on therefore adds presses in the following 600 ms, and a stopped one stays at one.
        h.run_ms(450);
        ASSERT_EQ(h.at.size(), 1u);
        c.act(h, at);
        h.run_ms(600);
        // Both checks work in both directions, so the 24-unit slide must go on repeating as surely
        // as the others must stop. The button is 200 wide, so even a 25-unit slide ends on it and
        // the distance alone stops the hold.
        EXPECT_EQ(h.at.size() == 1, c.stops);
        EXPECT_EQ(hold_repeat::active(h.s.tree()).empty(), c.stops);
    }
}

TEST(HoldRepeat, ADisabledOrHiddenButtonNeverRepeats) {
    for (bool disabled : {true, false}) {
        SCOPED_TRACE(disabled ? "disabled" : "hidden");
        Hold h;
        if (disabled)
            h.button->set_disabled(true);
        else
            h.button->hide();
        h.s.router.pointer_down(Screen::middle(h.button));
        h.run_ms(1000);
        EXPECT_TRUE(h.at.empty());
        // The press must not even register as a hold, which is stricter than a hold that runs
        // without pressing.
        EXPECT_EQ(hold_repeat::active(h.s.tree()), "");
    }
}

TEST(HoldRepeat, TheKeyFindsTheRebuiltButton) {
    Hold h;
    // Every press rebuilds the button, as a window rebuilt after each level up does.
    int built = 1;
    // The function is declared before it is assigned because its body connects new buttons back to
    // it.
    std::function<void()> rebuild;
    rebuild = [&] {
        // The old button is in the middle of sending its pressed signal when this runs, so it is
        // handed to free_later and not destroyed on the spot.
        if (Node *old = h.s.root->find_child("LevelUp"))
            h.s.tree().free_later(h.s.root->remove_child(old));
        Button *fresh = h.make();
        fresh->pressed.connect([&] { rebuild(); });
        ++built;
    };
    h.button->pressed.connect([&] { rebuild(); });
    // Each rebuilt button takes the same rectangle, so this point stays on the current one for the
    // whole hold.
    const Vec2 at = Screen::middle(h.button);
    h.s.router.pointer_down(at);
    h.run_ms(700);
    EXPECT_EQ(h.at.size(), 4u) << "0.4, 0.49, 0.58 and 0.67 s";
    // The first button and one rebuild for each of the four presses.
    EXPECT_EQ(built, 5);
    EXPECT_EQ(hold_repeat::active(h.s.tree()), "LevelUp_1");
    h.s.router.pointer_up(at);
    EXPECT_EQ(hold_repeat::active(h.s.tree()), "");
}

// A physical size is in screen pixels and is turned into units: 48 pixels are 96 units on a screen
// 360 wide and 24 on one 1440 wide. Without one the target is 48 units at any scale, and a zero on
// one axis asks for nothing there.
TEST(MobileTouchTargets, TheTargetFollowsTheScaleOnScreen) {
    struct Case {
        int pixel_width; // 720 units across
        Vec2 physical;
        Vec2 own;
        Vec2 expected;
    };
    const std::vector<Case> cases = {
        {360, {}, {}, {48, 48}},       {720, {}, {}, {48, 48}},
        {1440, {}, {}, {48, 48}},      {360, {48, 48}, {}, {96, 96}},
        {720, {48, 48}, {}, {48, 48}}, {1440, {48, 48}, {}, {24, 24}},
        {1440, {0, 96}, {}, {0, 48}},  {720, {48, 48}, {120, 30}, {120, 48}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.pixel_width) + " px, physical " + std::to_string(c.physical.x) + "x" +
                     std::to_string(c.physical.y));
        Screen s(c.pixel_width);
        auto *b = s.loose<Button>("Small", Rect2(10, 700, 10, 10));
        b->set_custom_minimum_size(c.own);
        mobile_touch_targets::fit(*b, c.physical);
        EXPECT_EQ(b->custom_minimum_size(), c.expected);
        ASSERT_TRUE(b->find_child(mobile_touch_targets::NODE_NAME));
        mobile_touch_targets::fit(*b, c.physical);
        EXPECT_EQ(b->custom_minimum_size(), c.expected) << "fitting again changes nothing";
    }
}

TEST(MobileTouchTargets, AViewResizeAppliesTheTargetAgainAndKeepsALargerOwnMinimum) {
    Screen s(720);
    auto *b = s.loose<Button>("Small", Rect2(10, 700, 10, 10));
    mobile_touch_targets::fit(*b, {48, 48});
    ASSERT_EQ(b->custom_minimum_size(), Vec2(48, 48));
    s.base.platform.pixels = {360, 640};
    s.tree().notify(Notice::ViewResized);
    // The earlier 48 must be replaced and not be taken for the control's own minimum, which is why
    // the helper has to tell the two apart.
    EXPECT_EQ(b->custom_minimum_size(), Vec2(96, 96));

    // The control's own minimum grows past the target: it is kept through the next resize.
    b->set_custom_minimum_size({200, 50});
    s.base.platform.pixels = {1440, 2560};
    s.tree().notify(Notice::ViewResized);
    EXPECT_EQ(b->custom_minimum_size(), Vec2(200, 50));
    s.base.platform.pixels = {180, 320};
    s.tree().notify(Notice::ViewResized);
    // At 180 pixels across, 48 pixels are 192 units. The width keeps its own 200, and the height
    // rises from 50 to the target.
    EXPECT_EQ(b->custom_minimum_size(), Vec2(200, 192));
}

// PLAY has 4 characters and needs 40 units. The long caption has 22 and would need 220, so it is
// held to the button's 100.
TEST(MenuLabelPin, LabelsTakeTheWidthOfTheirTextWithinTheButton) {
    // Fake fonts: a character is half the size wide, 10 units at size 20.
    Screen s;
    auto *b = s.loose<Button>("Menu", Rect2(10, 700, 100, 60));
    b->set_custom_minimum_size({100, 60});
    // The empty style box keeps the style's margins from taking part of the 100 units that the
    // labels may use.
    b->add_theme_stylebox_override("normal", std::make_shared<StyleBoxEmpty>());
    auto *row = b->make_child<HBoxContainer>("Face");
    auto *caption = row->make_child<Label>("Caption", "PLAY");
    auto *long_one = row->make_child<Label>("Long", "A CAPTION FAR TOO LONG");
    menu_label_pin::pin(*b);
    EXPECT_EQ(caption->custom_minimum_size().x, 40);
    EXPECT_EQ(long_one->custom_minimum_size().x, 100) << "never wider than the button";
    // The text changes after the pin and pin is not called again, so the width has to follow by
    // itself within a frame: 7 characters give 70.
    caption->set_text("PLAYING");
    s.frame();
    EXPECT_EQ(caption->custom_minimum_size().x, 70);
}

} // namespace
