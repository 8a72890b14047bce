/*
 * Checks how window pixels map to the canvas, how SDL events and stop signals become tree notices,
 * and how a run ends and saves its picture. Small event builders fill SDL's queue, `pump` turns
 * that queue into notices or stored input, and `frame` or `run` moves the scene tree on. The
 * earlier tests use a headless App; the later ones open a window object on SDL's dummy video
 * driver. The event queue, the environment and the signal handlers belong to the whole process, so
 * several tests flush or clear them around the App they build.
 */
#include "engine/app.h"
#include "engine/engine_check.h"
#include "engine/tween.h"

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <signal.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The default size equals the design canvas, so one canvas unit is one pixel unless a test passes
// another size.
AppOptions headless(Vec2i size = {720, 1280}) {
    AppOptions o;
    o.headless = true;
    o.size = size;
    return o;
}

// In these cases the scale is the shorter side divided by 720, and the view is the window measured
// in that scale. For 450x800 that is 450 / 720 = 0.625, and 800 / 0.625 gives a view 1280 units
// high. For 700x420 the height is the shorter side, so the view stops at a 720 unit square instead
// of growing sideways.
TEST(AppView, CanvasIs720WideAndFollowsTheAspectButNeverWiderThanTall) {
    struct Case {
        Vec2i pixels;
        double scale;
        Vec2 view;
        // In window pixels, and left at zero where the canvas fills the window. The bars share the
        // spare width and the result is cut to a whole pixel: (700 - 420) / 2 = 140, while (1281 -
        // 720) / 2 = 280.5 becomes 280.
        Vec2 origin = {};
    };
    const Case cases[] = {
        {{720, 1280}, 1.0, {720, 1280}},
        {{450, 800}, 0.625, {720, 1280}},
        {{1080, 1920}, 1.5, {720, 1280}},
        {{720, 1600}, 1.0, {720, 1600}},
        {{1440, 1800}, 2.0, {720, 900}},
        {{720, 720}, 1.0, {720, 720}},
        // Wider than tall: the page is a square as tall as the window, centred between two bars.
        {{700, 420}, 420.0 / 720, {720, 720}, {140, 0}},
        {{1281, 720}, 1.0, {720, 720}, {280, 0}},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(stretch_scale_for(c.pixels), c.scale) << c.pixels.x;
        EXPECT_EQ(view_size_for(c.pixels), c.view) << c.pixels.x << "x" << c.pixels.y;
        EXPECT_EQ(canvas_origin_for(c.pixels), c.origin) << c.pixels.x << "x" << c.pixels.y;
    }
}

TEST(AppView, HeadlessAppReportsItsSurface) {
    App app(headless({450, 800}));
    ASSERT_TRUE(app.start());
    EXPECT_DOUBLE_EQ(app.stretch_scale(), 0.625);
    EXPECT_EQ(app.view_size(), (Vec2{720, 1280}));
    EXPECT_EQ(app.pixel_size(), (Vec2i{450, 800}));
    EXPECT_TRUE(app.headless());
    EXPECT_DOUBLE_EQ(app.screen_density(), 160.0);
    EXPECT_FALSE(app.platform_name().empty());
    EXPECT_EQ(app.frame_cap(), 60);
    app.set_frame_cap(15);
    EXPECT_EQ(app.frame_cap(), 15);
    // The tree must hold this very App as its platform. The cast compares the address of the base
    // part, which need not equal the address of the App object itself.
    EXPECT_EQ(&app.tree().platform(), static_cast<Platform *>(&app));
}

// Four non-negative numbers separated by commas are accepted, with spaces around them allowed. A
// wrong count, a word, a negative number or an empty text yields no value at all rather than a
// partly filled area.
TEST(AppView, SafeAreaFromTheEnvironment) {
    struct Case {
        const char *text;
        bool ok;
        SafeArea area;
    };
    const Case cases[] = {
        {"10,0,20,0", true, {10, 0, 20, 0}},
        {" 1, 2 ,3,4", true, {1, 2, 3, 4}},
        {"1,2,3", false, {}},
        {"1,2,3,4,5", false, {}},
        {"a,b,c,d", false, {}},
        {"-1,0,0,0", false, {}},
        {"", false, {}},
    };
    for (const Case &c : cases) {
        auto got = parse_safe_area(c.text);
        EXPECT_EQ(got.has_value(), c.ok) << c.text;
        // A mismatch in success was reported on the line above; this guard keeps the comparison
        // from dereferencing an empty optional.
        if (got && c.ok) {
            EXPECT_EQ(*got, c.area) << c.text;
        }
    }
    // Set before the App is constructed, so the value is there whichever of the constructor and
    // `start` reads it.
    setenv("DRAVIK_SAFE_AREA", "44,0,34,0", 1);
    {
        App app(headless());
        ASSERT_TRUE(app.start());
        EXPECT_EQ(app.safe_area(), (SafeArea{44, 0, 34, 0}));
    }
    // Text that does not parse must leave a zero area and still let the app start.
    setenv("DRAVIK_SAFE_AREA", "nonsense", 1);
    {
        App app(headless());
        ASSERT_TRUE(app.start());
        EXPECT_EQ(app.safe_area(), SafeArea{});
    }
    unsetenv("DRAVIK_SAFE_AREA");
}

SDL_Event window_event(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event plain_event(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// A nonzero `repeat` marks the key-down that the system sends again while a key is held.
SDL_Event key_event(SDL_Keycode key, SDL_Scancode code, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    return e;
}

// One pump handles the whole event list of a case. Pausing is a state, not an echo of events: two
// minimise events give a single AppPaused, and a restore with no minimise before it gives nothing.
// A window close followed by SDL_QUIT likewise asks to close once, and a repeated Escape is not a
// second back request.
TEST(AppEvents, SdlEventsThroughThePumpBecomeNotices) {
    struct Case {
        const char *what;
        std::vector<SDL_Event> events;
        std::vector<Notice> notices;
    };
    const Case cases[] = {
        {"escape", {key_event(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)}, {Notice::BackRequest}},
        {"android back", {key_event(SDLK_AC_BACK, SDL_SCANCODE_AC_BACK)}, {Notice::BackRequest}},
        {"held escape", {key_event(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 1)}, {}},
        {"other key", {key_event(SDLK_a, SDL_SCANCODE_A)}, {}},
        {"focus",
         {window_event(SDL_WINDOWEVENT_FOCUS_LOST), window_event(SDL_WINDOWEVENT_FOCUS_GAINED)},
         {Notice::FocusOut, Notice::FocusIn}},
        {"minimise and restore",
         {window_event(SDL_WINDOWEVENT_MINIMIZED), window_event(SDL_WINDOWEVENT_MINIMIZED),
          window_event(SDL_WINDOWEVENT_RESTORED)},
         {Notice::AppPaused, Notice::AppResumed}},
        {"restore without minimise", {window_event(SDL_WINDOWEVENT_RESTORED)}, {}},
        {"app background",
         {plain_event(SDL_APP_WILLENTERBACKGROUND), plain_event(SDL_APP_DIDENTERFOREGROUND)},
         {Notice::AppPaused, Notice::AppResumed}},
        {"resize", {window_event(SDL_WINDOWEVENT_SIZE_CHANGED)}, {Notice::ViewResized}},
        {"close and quit",
         {window_event(SDL_WINDOWEVENT_CLOSE), plain_event(SDL_QUIT)},
         {Notice::CloseRequest}},
        {"quit", {plain_event(SDL_QUIT)}, {Notice::CloseRequest}},
    };
    for (const Case &c : cases) {
        App app(headless());
        ASSERT_TRUE(app.start());
        // Starting may leave events of its own in the queue; dropping them makes the recorded
        // notices come from this case alone.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        std::vector<Notice> got;
        app.tree().notified.connect([&](Notice n) { got.push_back(n); });
        // Copied because SDL_PushEvent takes a pointer to non-const; SDL copies the event into its
        // queue, so the loop variable may go away. A return of 1 means queued, 0 means filtered
        // out.
        for (SDL_Event e : c.events)
            ASSERT_EQ(SDL_PushEvent(&e), 1) << c.what;
        app.pump();
        EXPECT_EQ(got, c.notices) << c.what;
    }
}

// The pump stores input events instead of acting on them, and the next frame hands them to the
// input pass and then empties the list. Events left in the list would be handled again a frame
// later.
TEST(AppEvents, PointerAndKeysWaitForTheInputPassForOneFrame) {
    App app(headless());
    ASSERT_TRUE(app.start());
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event down = plain_event(SDL_MOUSEBUTTONDOWN);
    SDL_Event key = key_event(SDLK_a, SDL_SCANCODE_A);
    SDL_PushEvent(&down);
    SDL_PushEvent(&key);
    size_t seen = 0;
    // The count has to be taken inside the pass, because the list is already empty when `frame`
    // returns.
    app.tree().set_input_pass([&] { seen = app.input_events().size(); });
    app.pump();
    app.frame(FIXED_STEP);
    EXPECT_EQ(seen, 2u);
    EXPECT_TRUE(app.input_events().empty());
}

// Both runs push the quit event while the third frame is being reported as drawn, so it is picked
// up for the fourth. Unheld, the run ends after that frame with code 0; held, it goes on until the
// scene quits itself.
TEST(AppEvents, CloseQuitsAfterTheFrameUnlessHeld) {
    AppOptions o = headless();
    // An upper bound: if the close request were lost, the run would still end and the frame count
    // would show it.
    o.frames = 100;
    {
        App app(o);
        ASSERT_TRUE(app.start());
        int frames = 0;
        app.tree().frame_drawn.connect([&] {
            if (++frames == 3) {
                SDL_Event q = plain_event(SDL_QUIT);
                SDL_PushEvent(&q);
            }
        });
        EXPECT_EQ(app.run(), 0);
        EXPECT_EQ(frames, 4); // the frame of the close request still runs
    }
    {
        App app(o);
        ASSERT_TRUE(app.start());
        int frames = 0;
        // Holding must happen inside the CloseRequest handler, before the app acts on the request
        // at the end of the frame.
        app.tree().notified.connect([&](Notice n) {
            if (n == Notice::CloseRequest)
                app.tree().hold_quit();
        });
        app.tree().frame_drawn.connect([&] {
            if (++frames == 3) {
                SDL_Event q = plain_event(SDL_QUIT);
                SDL_PushEvent(&q);
            }
            // The code given to `quit` becomes the result of `run`, and the tenth frame is the
            // last one.
            if (frames == 10)
                app.tree().quit(4); // saved, now it quits itself
        });
        EXPECT_EQ(app.run(), 4);
        EXPECT_EQ(frames, 10);
    }
}

// A signal can arrive between any two instructions, so the handler just leaves a mark and the tree
// hears of it in the next pump. The mark is used up there: the second pump adds no notice. The
// handler found before the App existed must be back once the App is destroyed.
TEST(AppEvents, StopSignalsAskTheTreeToCloseUntilTheAppIsGone) {
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        struct sigaction before {};
        // With a null new action, sigaction changes nothing and just reports the current handler.
        sigaction(sig, nullptr, &before);
        {
            App app(headless());
            ASSERT_TRUE(app.start());
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
            std::vector<Notice> got;
            app.tree().notified.connect([&](Notice n) { got.push_back(n); });
            // `raise` returns after the handler has run, so the next line sees exactly what the
            // handler did, with no pump in between.
            ASSERT_EQ(std::raise(sig), 0);
            EXPECT_FALSE(app.tree().quit_requested()); // only marked: the pump turns it into the request
            app.pump();
            EXPECT_EQ(got, std::vector<Notice>{Notice::CloseRequest});
            EXPECT_TRUE(app.tree().quit_requested());
            app.pump();
            EXPECT_EQ(got.size(), 1u);
        }
        struct sigaction after {};
        sigaction(sig, nullptr, &after);
        EXPECT_EQ(after.sa_handler, before.sa_handler);
    }
}

// The App is never started here: the two argument lists and the environment can be read from
// construction on. The variable is set after construction and removed again before the last check,
// so `env` has to look it up at the time of the call.
TEST(AppRun, ArgumentsAndEnvironmentReachThePlatform) {
    AppOptions o = headless();
    o.arguments = {"--headless"};
    o.user_arguments = {"--screen-tour"};
    App app(o);
    EXPECT_EQ(app.arguments(), std::vector<std::string>{"--headless"});
    EXPECT_EQ(app.user_arguments(), std::vector<std::string>{"--screen-tour"});
    setenv("DRAVIK_TEST_VALUE", "v", 1);
    EXPECT_EQ(app.env("DRAVIK_TEST_VALUE"), std::optional<std::string>("v"));
    unsetenv("DRAVIK_TEST_VALUE");
    EXPECT_EQ(app.env("DRAVIK_TEST_VALUE"), std::nullopt);
}

// No scene was registered under this name, so `start` must report failure instead of running
// without the scene.
TEST(AppRun, UnknownNamedSceneFailsToStart) {
    AppOptions o = headless();
    o.scene = "missing";
    App app(o);
    EXPECT_FALSE(app.start());
}

TEST(AppRun, CaptureSavesTheDrawnFrame) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("dravik_capture_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string file = (dir / "shot.png").string();

    App app(headless({360, 640}));
    engine_check::register_scene(app.tree());
    ASSERT_TRUE(app.start());
    app.set_clear_color(Color{1, 0, 0, 1});
    int calls = 0;
    bool ok = false;
    // The request is served by a frame, not at once. Two frames follow, yet the callback must run
    // a single time, so a served request has to be dropped.
    app.capture(file, [&](bool written) {
        ++calls;
        ok = written;
    });
    app.frame(FIXED_STEP);
    app.frame(FIXED_STEP);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ok);
    SDL_Surface *s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    // The picture has the size of the surface, 360x640 pixels, not the 720x1280 units of the
    // canvas.
    EXPECT_EQ(s->w, 360);
    EXPECT_EQ(s->h, 640);
    SDL_FreeSurface(s);

    // Starts as true so that the check passes only if the callback really ran and reported the
    // failure to write.
    bool failed_ok = true;
    app.capture((dir / "no_such_dir" / "x.png").string(), [&](bool written) { failed_ok = written; });
    app.frame(FIXED_STEP);
    EXPECT_FALSE(failed_ok);
    fs::remove_all(dir);
}

// The scene sets its starting colour during `start`, before the first frame. Thirty fixed steps
// then bring the fade to its middle; the small tolerance covers rounding in the repeated steps.
TEST(AppRun, EngineCheckFadesTheBackground) {
    AppOptions o = headless();
    o.scene = engine_check::NAME;
    App app(o);
    engine_check::register_scene(app.tree());
    ASSERT_TRUE(app.start());
    EXPECT_EQ(app.clear_color(), engine_check::FROM);
    for (int i = 0; i < 30; ++i)
        app.frame(FIXED_STEP);
    Color half = mix(engine_check::FROM, engine_check::TO, 0.5);
    EXPECT_NEAR(app.clear_color().r, half.r, 1e-4);
    EXPECT_NEAR(app.clear_color().g, half.g, 1e-4);
    EXPECT_NEAR(app.clear_color().b, half.b, 1e-4);
}

} // namespace

namespace {

// The windowed path on SDL's dummy video driver: a real window object and renderer, no display.
// Windows on the dummy driver are refused like any window without a display unless forced.
struct DummyWindow : ::testing::Test {
    // Runs before the test body builds its App, as SDL picks its video driver from the environment
    // when video starts. TearDown also runs after a failed ASSERT, so the forced dummy driver does
    // not leak into later tests.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv(FORCE_WINDOW_ENV, "1", 1);
    }
    void TearDown() override {
        unsetenv("SDL_VIDEODRIVER");
        unsetenv(FORCE_WINDOW_ENV);
    }
    static std::string temp_png(const char *name) {
        return (std::filesystem::temp_directory_path() /
                ("dravik_" + std::string(name) + "_" + std::to_string(::getpid()) + ".png"))
            .string();
    }
};

// The override counts when it is "1"; "0" is the same as leaving it out. A refused start leaves no
// window and an explanation that names the driver, while a successful one leaves that explanation
// empty.
TEST(AppWindow, RefusesDriversWithoutADisplayUnlessForced) {
    struct Case {
        const char *driver;
        const char *force;
        bool opens;
    };
    const Case cases[] = {
        {"dummy", nullptr, false},
        {"offscreen", nullptr, false},
        {"dummy", "0", false},
        {"dummy", "1", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " " + (c.force ? c.force : "-"));
        setenv("SDL_VIDEODRIVER", c.driver, 1);
        // A null entry means the variable is absent. It must be removed then, or the value of an
        // earlier case would carry over.
        if (c.force)
            setenv(FORCE_WINDOW_ENV, c.force, 1);
        else
            unsetenv(FORCE_WINDOW_ENV);
        App app(AppOptions{});
        EXPECT_EQ(app.start(), c.opens);
        EXPECT_EQ(app.window() != nullptr, c.opens);
        if (c.opens) {
            EXPECT_EQ(app.no_display(), "");
        } else {
            EXPECT_NE(app.no_display().find("no display"), std::string::npos) << app.no_display();
            EXPECT_NE(app.no_display().find(c.driver), std::string::npos) << app.no_display();
        }
    }
    unsetenv("SDL_VIDEODRIVER");
    unsetenv(FORCE_WINDOW_ENV);
    EXPECT_TRUE(is_displayless_driver("offscreen"));
    EXPECT_FALSE(is_displayless_driver("x11"));
    EXPECT_FALSE(is_displayless_driver("wayland"));
}

// The name has to be matched with care: the Radeon entry mentions LLVM and the Intel entry
// mentions Mesa, yet both are hardware. An empty name is not taken for a software renderer.
TEST(SoftwareGl, KnowsTheRasterisersThatDrawOnTheCpu) {
    struct Case {
        const char *renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 Software Rasterizer", true},
        {"GDI Generic", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(is_software_gl(c.renderer), c.software) << c.renderer;
}

TEST_F(DummyWindow, OpensAPortraitWindowAndCapturesFromTheRenderer) {
    AppOptions o;
    o.size = {450, 800};
    App app(o);
    ASSERT_TRUE(app.start());
    ASSERT_NE(app.window(), nullptr);
    EXPECT_FALSE(app.headless());
    // The dummy display is 768 high: the window shrinks to fit it, keeping its portrait aspect.
    Vec2i px = app.pixel_size();
    EXPECT_LE(px.y, 768);
    // Whole pixels can't keep the ratio exactly, hence the tolerance. At a height of 768 the width
    // would be 450 / 800 * 768 = 432, which gives a stretch scale of 432 / 720 = 0.6.
    EXPECT_NEAR(double(px.x) / px.y, 450.0 / 800.0, 0.01);
    EXPECT_DOUBLE_EQ(app.stretch_scale(), px.x / 720.0);
    EXPECT_GT(app.refresh_rate(), 0.0);
    std::string file =
        (std::filesystem::temp_directory_path() / ("dravik_window_" + std::to_string(::getpid()) + ".png"))
            .string();
    bool ok = false;
    app.capture(file, [&](bool written) { ok = written; });
    app.set_clear_color(Color{0, 1, 0, 1});
    app.frame(FIXED_STEP);
    EXPECT_TRUE(ok);
    SDL_Surface *s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, px.x);
    SDL_FreeSurface(s);
    std::filesystem::remove(file);
}

// Frames of 1 ms on a hand-driven clock: the window waits out the rest of each 1/60 s, whatever
// the dummy driver says about vsync.
TEST_F(DummyWindow, HoldsItsFrameCapOnTheClock) {
    struct Case {
        int cap;
        int frames;
    };
    // Both cases cover two seconds of simulated time: 120 / 60 and 60 / 30.
    for (Case c : {Case{60, 120}, Case{30, 60}}) {
        SCOPED_TRACE(c.cap);
        AppOptions o;
        o.size = {360, 640};
        o.frames = c.frames;
        App app(o);
        ASSERT_TRUE(app.start());
        app.set_frame_cap(c.cap);
        double now = 0.0;
        int waits = 0;
        // Waiting moves `now` forward instead of sleeping, so the test finishes at once and does
        // not depend on how busy the machine is.
        app.set_clock(FrameClock{[&] { return now; },
                                 [&](double s) {
                                     ++waits;
                                     now += s;
                                 }});
        // The pretended cost of drawing. At a cap of 60 the wait left over is about 16.7 - 1 =
        // 15.7 ms, at 30 about 32.3 ms.
        app.tree().frame_drawn.connect([&] { now += 0.001; });
        EXPECT_EQ(app.run(), 0);
        EXPECT_EQ(app.tree().frame(), c.frames);
        // One wait for each frame, the last one included; without that last wait the total would
        // fall short by most of a period.
        EXPECT_EQ(waits, c.frames);
        // The last frame's wait ends one period after it began.
        EXPECT_NEAR(now, double(c.frames) / c.cap, 0.05 * c.frames / c.cap);
    }
}

TEST_F(DummyWindow, CountedFramesWriteTheLastOneAndEnd) {
    struct Case {
        const char *what;
        int frames;
        int close_at; // 0: never
        int drawn;
    };
    const Case cases[] = {
        {"three frames", 3, 0, 3},
        {"closed before the count", 10, 2, 3}, // the frame of the close request still runs
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = temp_png("window_shot");
        // A picture left by an earlier run would let the load below succeed without anything
        // having been written.
        std::filesystem::remove(file);
        AppOptions o;
        o.size = {360, 640};
        o.frames = c.frames;
        o.shot = file;
        App app(o);
        ASSERT_TRUE(app.start());
        // Time stands still and waits return at once, so the frame cap can't slow the run.
        app.set_clock(FrameClock{[] { return 0.0; }, [](double) {}});
        app.set_clear_color(Color{0, 0, 1, 1});
        int drawn = 0;
        app.tree().frame_drawn.connect([&] {
            // Counting starts at 1 because of the pre-increment, so a `close_at` of 0 never
            // matches. With 2, the quit event waits for the next pump and the third frame is the
            // last.
            if (++drawn == c.close_at) {
                SDL_Event q = plain_event(SDL_QUIT);
                SDL_PushEvent(&q);
            }
        });
        EXPECT_EQ(app.run(), 0);
        EXPECT_EQ(drawn, c.drawn);
        // The shot must exist in both cases: a run closed early still writes its last frame,
        // though the count of 10 was never reached.
        SDL_Surface *s = IMG_Load(file.c_str());
        ASSERT_NE(s, nullptr);
        SDL_FreeSurface(s);
        std::filesystem::remove(file);
    }
}

} // namespace
