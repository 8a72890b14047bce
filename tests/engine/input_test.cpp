/*
 * Feeds an InputRouter presses, moves, wheel steps, keys and SDL events and checks which controls
 * heard them, what scrolled and what the router still holds afterwards. The tests up to the Escape
 * one each build a fresh Screen, whose constructor wires the controls to a shared log and runs one
 * frame, so the controls have their places before the first press. A test then drives the router
 * in pointer order, down, moves, up, and compares the log with the expected phases. The Escape
 * test swaps the Screen for a headless App, because it needs the real SDL event queue.
 */
#include "engine/input.h"

#include "engine/app.h"
#include "engine/containers.h"
#include "engine/ui.h"
#include "engine/widgets.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A screen of 720 by 1280 units at two screen pixels per unit, so that units and the 12-pixel
// drag claim differ. A vertical list (0..600) holds a button, a disabled button, a horizontal
// strip and a tall background; below it stand a card with a passing and a stopping badge.
struct Screen {
    // The order of these members matters: the router and the UI context are built from the tree,
    // which keeps a pointer to the platform. Destruction runs in reverse, so the platform outlives
    // the tree, and the tree outlives the router.
    FixedPlatform platform;
    Tree tree;
    UiContext ui{tree};
    InputRouter router{tree};
    Control *root = nullptr;
    ScrollContainer *list = nullptr;
    ScrollContainer *strip = nullptr;
    Button *tap = nullptr;
    Button *locked = nullptr;
    Button *strip_button = nullptr;
    Panel *card = nullptr;
    std::vector<std::string> log; // what each control heard, "Name:phase"

    // Static, so that a hook written outside a Screen can use the same words for the phases.
    static const char *phase(const InputEvent &e) {
        switch (e.phase) {
        case PointerPhase::Down:
            return "down";
        case PointerPhase::Move:
            return "move";
        case PointerPhase::Up:
            return "up";
        case PointerPhase::Cancel:
            return "cancel";
        }
        // Reached only by a value outside the four phases; it gives the function a result on that
        // path too.
        return "?";
    }
    // A template because it needs the pressed and press_cancelled signals of the concrete type. It
    // hands its argument back, so a make_child call can be wrapped in place. Moves are left out of
    // the log, which keeps the expected lists independent of how many points a gesture passes
    // through.
    template <class T> T *listen(T *c) {
        // The handlers keep `this`, so a Screen has to stay at the address where it was built. The
        // name is read when the event fires, not when the handler is connected.
        c->gui_input.connect([this, c](const InputEvent &e) {
            if (e.kind == InputKind::Pointer && e.phase != PointerPhase::Move)
                log.push_back(c->name() + ":" + phase(e));
        });
        c->pressed.connect([this, c] { log.push_back(c->name() + ":pressed"); });
        c->press_cancelled.connect([this, c] { log.push_back(c->name() + ":press_cancelled"); });
        return c;
    }
    // For controls without press signals: the card and its badges log their raw pointer phases and
    // nothing more.
    Control *listen_plain(Control *c) {
        c->gui_input.connect([this, c](const InputEvent &e) {
            if (e.kind == InputKind::Pointer && e.phase != PointerPhase::Move)
                log.push_back(c->name() + ":" + phase(e));
        });
        return c;
    }

    Screen() {
        platform.view = {720, 1280};
        platform.pixels = {1440, 2560};
        // Set before any control exists and before the first frame, so the full-rect root is laid
        // out against the 720 by 1280 view.
        tree.set_platform(&platform);
        root = tree.root().make_child<Control>("Screen");
        root->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        // The root covers the whole view. If it took presses, one on empty ground would count as
        // handled and never reach the unhandled hooks.
        root->set_mouse_filter(MouseFilter::Ignore);

        list = root->make_child<ScrollContainer>("List");
        list->set_rect(Rect2(0, 0, 720, 600));
        auto *rows = list->make_child<VBoxContainer>("Rows");
        // Without gaps the rows start at round heights: Tap at 0, Locked at 100, Strip at 200 and
        // Filler at 300. The points used in the tests rely on this.
        rows->add_theme_constant_override("separation", 0);
        tap = listen(rows->make_child<Button>("Tap", "Tap"));
        tap->set_custom_minimum_size({0, 100});
        locked = listen(rows->make_child<Button>("Locked", "Locked"));
        locked->set_custom_minimum_size({0, 100});
        locked->set_disabled(true);
        strip = rows->make_child<ScrollContainer>("Strip");
        // Sideways only: a vertical drag or wheel step over the strip has to be left to the list
        // around it.
        strip->set_horizontal_mode(ScrollMode::Auto);
        strip->set_vertical_mode(ScrollMode::Off);
        strip->set_custom_minimum_size({0, 100});
        auto *strip_row = strip->make_child<HBoxContainer>("StripRow");
        strip_button = listen(strip_row->make_child<Button>("StripButton", "Strip"));
        // 1500 units in a strip 720 wide leave 780 to scroll, well beyond the 120 that the tests
        // use.
        strip_button->set_custom_minimum_size({1500, 100});
        auto *filler = rows->make_child<ColorRect>("Filler");
        filler->set_mouse_filter(MouseFilter::Ignore);
        // The rows add up to 2300 units in a view of 600, so the list can scroll by 1700 and no
        // gesture here runs into its end.
        filler->set_custom_minimum_size({0, 2000});

        card = root->make_child<Panel>("Card");
        listen_plain(card);
        card->set_rect(Rect2(0, 700, 720, 200));
        auto *passing = listen_plain(card->make_child<Control>("PassBadge"));
        passing->set_mouse_filter(MouseFilter::Pass);
        // Relative to the card, which starts at y 700, so the press at (50, 750) lands on this
        // badge.
        passing->set_rect(Rect2(0, 0, 100, 100));
        auto *stopping = listen_plain(card->make_child<Control>("StopBadge"));
        // Keeps the filter a Control starts with, which stops the press. The badge covers x 200 to
        // 300 and y 700 to 800 of the screen.
        stopping->set_rect(Rect2(200, 0, 100, 100));
        // The containers need a step of the tree to place their children; before it, a press at
        // (100, 50) could not count on finding Tap there.
        frame();
    }
    void frame() { tree.step(1.0 / 60); }
};

// A scripted gesture: a press at `from`, moves along `path`, a release at the last point.
struct Gesture {
    std::string name;
    // Runs on the fresh Screen before the press, so options and filters are in place when the
    // pointer goes down.
    std::function<void(Screen &)> setup;
    Vec2 from;
    // May be empty, which makes the release happen at `from`.
    std::vector<Vec2> path;
    // The full expected log, in order. An empty list asserts that no listening control heard
    // anything.
    std::vector<std::string> heard;
    // The defaults are assertions too: a case that leaves them out claims that neither area
    // scrolled.
    float list_scroll = 0;
    float strip_scroll = 0;
};

// The claim is measured in screen pixels but the scrolling in units. A move from y 50 to 55.5 is
// 11 pixels and stays a tap; one from 90 to 84 is 12, so the list takes the gesture and the button
// gets a cancel. The scroll counts from the press point, not from where the claim fell, hence 6
// rather than 0. Moving back to 90 returns the scroll to 0, but the press stays cancelled.
TEST(InputRouting, ScriptedGestures) {
    auto nothing = [](Screen &) {};
    // Six units are twelve screen pixels here.
    const std::vector<Gesture> cases = {
        {"a tap on a button in a scroll area fires pressed",
         nothing,
         {100, 50},
         {{102, 52}},
         {"Tap:down", "Tap:up", "Tap:pressed"}},
        {"a tap that wanders under twelve pixels is still a tap",
         nothing,
         {100, 50},
         {{100, 55.5f}},
         {"Tap:down", "Tap:up", "Tap:pressed"}},
        {"twelve pixels down scroll the list and only cancel the press",
         nothing,
         {100, 90},
         {{100, 84}},
         {"Tap:down", "Tap:cancel", "Tap:press_cancelled"},
         6},
        {"the list follows the pointer from where the press began",
         nothing,
         {100, 90},
         {{100, 80}, {100, 40}},
         {"Tap:down", "Tap:cancel", "Tap:press_cancelled"},
         50},
        {"a release back over the button after a drag is no tap",
         nothing,
         {100, 90},
         {{100, 70}, {100, 90}},
         {"Tap:down", "Tap:cancel", "Tap:press_cancelled"},
         0},
        {"a background drag does not scroll unless asked", nothing, {100, 400}, {{100, 300}}, {}, 0},
        {"a background drag scrolls once opted in",
         [](Screen &s) { s.list->set_background_drag_enabled(true); },
         {100, 400},
         {{100, 300}},
         {},
         100},
        {"a sideways drag on the strip scrolls the strip",
         nothing,
         {300, 250},
         {{200, 252}},
         {"StripButton:down", "StripButton:cancel", "StripButton:press_cancelled"},
         0,
         100},
        {"an upward drag on the strip scrolls the list around it",
         nothing,
         {300, 250},
         {{302, 150}},
         {"StripButton:down", "StripButton:cancel", "StripButton:press_cancelled"},
         100,
         0},
        {"a sideways drag on a list that cannot scroll sideways stays the button's press",
         nothing,
         {100, 50},
         {{300, 50}},
         {"Tap:down", "Tap:up", "Tap:pressed"}},
        {"a disabled button hears the press and the release but fires nothing",
         nothing,
         {100, 150},
         {{100, 151}},
         {"Locked:down", "Locked:up"}},
        {"a passing control hands the press on to its parent",
         nothing,
         {50, 750},
         {},
         {"PassBadge:down", "Card:down", "Card:up"}},
        {"a stopping control keeps the press", nothing, {250, 750}, {}, {"StopBadge:down", "StopBadge:up"}},
        {"a handled filter event never reaches the controls",
         [](Screen &s) { s.router.set_input_filter(*s.card, [](const InputEvent &) { return true; }); },
         {100, 50},
         {{100, 52}},
         {}},
        {"a filter that lets the event go leaves the tap alone",
         [](Screen &s) { s.router.set_input_filter(*s.card, [](const InputEvent &) { return false; }); },
         {100, 50},
         {},
         {"Tap:down", "Tap:up", "Tap:pressed"}},
    };
    for (const Gesture &g : cases) {
        SCOPED_TRACE(g.name);
        // A new Screen for each case keeps the log, the scroll positions and the filters of one
        // gesture out of the next.
        Screen s;
        g.setup(s);
        s.router.pointer_down(g.from);
        for (Vec2 p : g.path)
            s.router.pointer_move(p);
        // The path has to be tested first, since back() on an empty vector is undefined.
        s.router.pointer_up(g.path.empty() ? g.from : g.path.back());
        EXPECT_EQ(s.log, g.heard);
        EXPECT_FLOAT_EQ(s.list->scroll_vertical(), g.list_scroll);
        EXPECT_FLOAT_EQ(s.strip->scroll_horizontal(), g.strip_scroll);
        // Whatever way the gesture went, the release has to leave no captured control and no
        // running drag, or the next press would start from stale state.
        EXPECT_EQ(s.router.captured(), nullptr);
        EXPECT_FALSE(s.list->active_gesture());
    }
}

// Tap owns the press from the start; the list joins only once the pointer has moved 20 units, or
// 40 pixels. From then on the router names the list as dragging, while the gesture still depends
// on Tap being alive.
TEST(InputRouting, TheDraggingAreaRemembersTheGesturesOwner) {
    Screen s;
    s.router.pointer_down({100, 90});
    EXPECT_EQ(s.router.captured(), s.tap);
    EXPECT_FALSE(s.list->active_gesture());
    s.router.pointer_move({100, 70});
    EXPECT_TRUE(s.list->active_gesture());
    EXPECT_EQ(s.router.dragging(), s.list);
    EXPECT_FALSE(s.tap->pressing());
    // The owner goes (a page rebuilt under the finger): the gesture is stale.
    s.tap->queue_free();
    // queue_free only marks the button, and this frame destroys it. `s.tap` dangles from here on
    // and must not be read again.
    s.frame();
    EXPECT_FALSE(s.list->active_gesture());
    s.router.pointer_up({100, 60});
    EXPECT_EQ(s.router.dragging(), nullptr);
}

// Layers are compared first: Modal is moved to the front of the tree, which would make it last in
// reverse tree order, yet layer 3 puts it ahead. The others share a layer and run from the last
// sibling to the first, so B comes before A.
TEST(InputRouting, FiltersRunTopLayersFirstThenReverseTreeOrder) {
    Screen s;
    std::vector<std::string> order;
    auto *a = s.root->make_child<Control>("A");
    auto *b = s.root->make_child<Control>("B");
    auto *top = s.root->make_child<Control>("Top");
    auto *modal = s.root->make_child<Control>("Modal");
    modal->set_top_layer(3);
    s.root->move_child(modal, 0); // first in tree order, but on a higher layer
    for (Control *c : {a, b, top, modal})
        s.router.set_input_filter(*c, [&order, c](const InputEvent &) {
            order.push_back(c->name());
            // Returning true would mark the key as handled and end the walk at the first filter.
            return false;
        });
    // A null filter takes the control off the list. Top is the last sibling, so it would otherwise
    // be heard between Modal and B.
    s.router.set_input_filter(*top, nullptr); // removed
    s.router.key(SDLK_a);
    EXPECT_EQ(order, (std::vector<std::string>{"Modal", "B", "A"}));
}

// The expected list holds one down and one up although two taps are made: Tap consumes the second,
// so the hook never learns of it.
TEST(InputRouting, UnhandledHooksHearWhatNoControlTook) {
    Screen s;
    std::vector<std::string> heard;
    s.router.set_unhandled_input(*s.root, [&](const InputEvent &e) {
        heard.push_back(e.kind == InputKind::Key ? "key" : Screen::phase(e));
        return true;
    });
    s.router.pointer_down({500, 1100}); // on nothing
    s.router.pointer_up({500, 1100});
    s.router.pointer_down({100, 50}); // the button takes it
    s.router.pointer_up({100, 50});
    s.router.key(SDLK_RETURN); // nothing has the focus
    EXPECT_EQ(heard, (std::vector<std::string>{"down", "up", "key"}));
}

// One wheel step is worth 60 units here, so (0, 1) moves the list by 60 and (2, 0) moves the strip
// by 120.
TEST(InputRouting, WheelScrollsTheInnermostAreaThatCanScrollThatWay) {
    Screen s;
    s.router.wheel({300, 250}, {0, 1}); // over the strip, which cannot scroll down
    EXPECT_FLOAT_EQ(s.list->scroll_vertical(), 60);
    // The order of the two steps matters: after the first, the strip covers y 140 to 240 instead
    // of 200 to 300, and the old point at 250 would hit the filler.
    s.router.wheel({300, 190}, {2, 0}); // the strip moved up with the list
    EXPECT_FLOAT_EQ(s.strip->scroll_horizontal(), 120);
}

TEST(InputRouting, HoverComesFromTheMouseOnly) {
    Screen s;
    s.router.mouse_hover({100, 50});
    EXPECT_TRUE(s.tap->hovered());
    s.router.mouse_hover({100, 150});
    EXPECT_FALSE(s.tap->hovered());
    // The press lies on Tap, yet must not make it hovered, and after the release the router
    // reports no hovered control, although the mouse was last seen over Locked.
    s.router.pointer_down({100, 50}, true);
    EXPECT_FALSE(s.tap->hovered());
    s.router.pointer_up({100, 50}, true);
    EXPECT_EQ(s.router.hovered(), nullptr);
}

TEST(InputRouting, SliderDragSetsTheValueUnderThePointer) {
    Screen s;
    auto *slider = s.root->make_child<HSlider>("Volume");
    // The grabber's width is taken off the travel: 420 less 20 leaves 400 units, with its centre
    // running from x 10 to x 410. That is why 10 gives 0 and 210 gives (210 - 10) / 400, or 50 of
    // 100.
    slider->add_theme_constant_override("grabber_size", 20);
    slider->set_rect(Rect2(0, 1000, 420, 40));
    slider->set_range(0, 100, 1);
    // The slider was added after the constructor's frame, so it needs one of its own before it is
    // pressed.
    s.frame();
    s.router.pointer_down({10, 1020});
    EXPECT_DOUBLE_EQ(slider->value(), 0);
    s.router.pointer_move({210, 1022});
    EXPECT_DOUBLE_EQ(slider->value(), 50);
    // The raw share would be 890 / 400, which is clamped to the top of the range. The height of
    // the pointer plays no part.
    s.router.pointer_move({900, 1300}); // held: the drag follows off the slider
    EXPECT_DOUBLE_EQ(slider->value(), 100);
    s.router.pointer_up({900, 1300});
}

TEST(InputRouting, SdlTouchAndMouseBecomeOnePointer) {
    Screen s;
    auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    };
    // A second finger and a mouse copy of the touch change nothing.
    s.router.handle_sdl(finger(SDL_FINGERDOWN, 7, 100.0f / 720, 50.0f / 1280));
    s.router.handle_sdl(finger(SDL_FINGERDOWN, 8, 100.0f / 720, 450.0f / 1280));
    SDL_Event copy{};
    copy.type = SDL_MOUSEBUTTONUP;
    // SDL marks the mouse events it makes up from touches with this id. Were they not told apart,
    // one touch would act as two pointers.
    copy.button.which = SDL_TOUCH_MOUSEID;
    copy.button.button = SDL_BUTTON_LEFT;
    s.router.handle_sdl(copy);
    s.router.handle_sdl(finger(SDL_FINGERUP, 8, 100.0f / 720, 450.0f / 1280));
    // Checked before finger 7 lifts: had the copied mouse release or finger 8 counted, the press
    // would be over by now.
    EXPECT_TRUE(s.tap->pressing());
    s.router.handle_sdl(finger(SDL_FINGERUP, 7, 100.0f / 720, 50.0f / 1280));
    EXPECT_EQ(s.log, (std::vector<std::string>{"Tap:down", "Tap:up", "Tap:pressed"}));

    // The mouse, in window points that are pixels here (no window).
    s.log.clear();
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    // Two pixels make a unit, so (200, 100) is the same spot on Tap as (100, 50) in units.
    down.button.x = 200;
    down.button.y = 100;
    s.router.handle_sdl(down);
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    s.router.handle_sdl(up);
    EXPECT_EQ(s.log, (std::vector<std::string>{"Tap:down", "Tap:up", "Tap:pressed"}));
}

// A letterboxed canvas starts past the left bar: the mouse's pixels are read from there, and a press
// on the bar reaches nothing.
TEST(InputRouting, ThePointerIsReadFromTheCanvasOrigin) {
    Screen s;
    // The origin is in pixels, like the mouse position, and is taken off before the scale is
    // applied.
    s.platform.origin = {300, 0};
    auto click = [&s](int x, int y) {
        SDL_Event down{};
        down.type = SDL_MOUSEBUTTONDOWN;
        down.button.button = SDL_BUTTON_LEFT;
        down.button.x = x;
        down.button.y = y;
        s.router.handle_sdl(down);
        SDL_Event up = down;
        up.type = SDL_MOUSEBUTTONUP;
        s.router.handle_sdl(up);
    };
    // (500 - 300) / 2 and 100 / 2 give (100, 50), the middle of Tap's row.
    click(300 + 200, 100);
    EXPECT_EQ(s.log, (std::vector<std::string>{"Tap:down", "Tap:up", "Tap:pressed"}));
    // control_at takes units that already count from the canvas, so the origin does not enter
    // here.
    EXPECT_EQ(s.router.control_at({100, 50}), s.tap);
    s.log.clear();
    // 200 - 300 is 100 pixels left of the canvas, outside the controls on it.
    click(200, 100);
    EXPECT_TRUE(s.log.empty());
}

// The notice travels through the tree, and the router answers it by cancelling the press. The
// release that follows finds no press to end, so nothing is logged after press_cancelled.
TEST(InputRouting, LosingTheAppCancelsThePress) {
    Screen s;
    s.router.pointer_down({100, 50});
    s.tree.notify(Notice::AppPaused);
    s.router.pointer_up({100, 50});
    EXPECT_EQ(s.log, (std::vector<std::string>{"Tap:down", "Tap:cancel", "Tap:press_cancelled"}));
}

TEST(InputRouting, EscapeGivesOneBackRequest) {
    AppOptions options;
    // Lets the App start without a window; the events below are put into SDL's queue by hand.
    options.headless = true;
    App app(options);
    ASSERT_TRUE(app.start());
    InputRouter router(app.tree(), &app);
    int backs = 0;
    std::vector<int32_t> keys;
    // The comparison adds 1 for a back request and 0 for any other notice.
    app.tree().notified.connect([&](Notice n) { backs += n == Notice::BackRequest; });
    router.set_unhandled_input(app.tree().root(), [&](const InputEvent &e) {
        keys.push_back(e.key);
        return true;
    });
    SDL_Event esc{};
    esc.type = SDL_KEYDOWN;
    esc.key.keysym.sym = SDLK_ESCAPE;
    esc.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    // SDL copies the event into its queue, so the same variable can be changed and pushed again as
    // the release.
    SDL_PushEvent(&esc);
    esc.type = SDL_KEYUP;
    SDL_PushEvent(&esc);
    SDL_Event a{};
    a.type = SDL_KEYDOWN;
    a.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&a);
    // pump has to come before the checks: until it drains the queue, none of the pushed events has
    // reached the app.
    app.pump();
    app.frame(FIXED_STEP);
    EXPECT_EQ(backs, 1);
    // Escape went out as the back request and must not show up as a key as well; the plain key
    // proves that the hook is connected.
    EXPECT_EQ(keys, (std::vector<int32_t>{SDLK_a}));
    // Handed to the router directly, Escape is not a second request.
    router.handle_sdl(esc);
    EXPECT_EQ(backs, 1);
}

} // namespace
