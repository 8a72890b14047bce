// The boot screens in a running app: the game's first scene with and without the loading art,
// the hand-off to the main screen, and the main screen starting under the boot cover. Each picture
// is saved as a PNG and probed.

#include "base/files.h"
#include "debug/developer_tools.h"
#include "engine/app.h"
#include "engine/input.h"
#include "engine/loader.h"
#include "presentation/boot_cover.h"
#include "presentation/boot_loader.h"
#include "presentation/loading_backdrop.h"
#include "presentation/loading_band.h"
#include "presentation/loading_view.h"
#include "shell/shell.h"
#include "support/loading_art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

struct Scratch {
    fs::path path;
    explicit Scratch(const std::string &what) {
        static int n = 0;
        path = fs::temp_directory_path() /
               ("dravik_boot_" + what + "_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Scratch() { fs::remove_all(path); }
    std::string str() const { return path.string(); }
};

std::string shot_path(const std::string &name) {
    fs::path dir = fs::temp_directory_path() / "dravik_boot_shots";
    fs::create_directories(dir);
    return (dir / (name + ".png")).string();
}

// A packaged root with the loading art and the main scene's description, and nothing else.
struct ArtPack : Scratch {
    ArtPack() : Scratch("art_pack") {
        RealFileSystem root(str());
        EXPECT_TRUE(loading_art::write_all(root));
        EXPECT_TRUE(root.write_text("scenes/main.json", "{\"scene\": \"game\"}"));
    }
};

// One run of the game from its first scene.
class BootRun {
public:
    struct Options {
        std::string data_dir;
        std::string pack_dir = DRAVIK_PACK_DIR;
        std::string scene = Shell::BOOT_SCENE;
        bool headless = true;
        int loader_workers = 0;
    };
    explicit BootRun(const Options &o)
        : app_(app_options(o)), input_(app_.tree(), &app_), shell_(app_, shell_options(o)) {
        developer_tools::install(shell_);
        shell_.register_scene();
        shell_.register_boot_scenes();
        started_ = app_.start();
    }
    bool started() const { return started_; }
    App &app() { return app_; }
    Shell &shell() { return shell_; }
    Node *scene() { return app_.tree().current_scene(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            app_.frame(FIXED_STEP);
    }
    Image shot(const std::string &name) {
        bool saved = false;
        app_.capture(shot_path(name), [&](bool ok) { saved = ok; });
        frames(1);
        EXPECT_TRUE(saved) << name;
        return app_.render_backend()->read_pixels().value_or(Image());
    }
    // A control's rect in screen pixels.
    Rect2 on_screen(const Control &c) {
        const float k = float(app_.stretch_scale());
        const Rect2 r = c.global_rect();
        return Rect2(r.position * k, r.size * k);
    }
    void tap(Control &c) {
        const Rect2 r = c.global_rect();
        input_.pointer_down(r.center());
        input_.pointer_up(r.center());
        frames(1);
    }

private:
    static AppOptions app_options(const Options &o) {
        AppOptions a;
        a.headless = o.headless;
        a.scene = o.scene;
        return a;
    }
    static ShellOptions shell_options(const Options &o) {
        ShellOptions s;
        s.data_dir = o.data_dir;
        s.pack_dir = o.pack_dir;
        s.loader_workers = o.loader_workers;
        return s;
    }

    App app_;
    InputRouter input_;
    Shell shell_;
    bool started_ = false;
};

float brightness(Color c) {
    return c.r + c.g + c.b;
}

bool near(Color got, Color want, int tolerance = 6) {
    auto b = [](float v) { return int(Color::to_byte(v)); };
    return std::abs(b(got.r) - b(want.r)) <= tolerance && std::abs(b(got.g) - b(want.g)) <= tolerance &&
           std::abs(b(got.b) - b(want.b)) <= tolerance;
}

TEST(BootScreens, MidLoadWithArtShowsTheKeyArtUnderTheShadeAndTheLavaBar) {
    Scratch data("data");
    ArtPack pack;
    BootRun run({.data_dir = data.str(), .pack_dir = pack.str()});
    ASSERT_TRUE(run.started());
    auto *boot = dynamic_cast<BootLoader *>(run.scene());
    ASSERT_TRUE(boot);
    run.shell().loader()->run_queued();
    run.frames(4);
    Image img = run.shot("boot_art");
    ASSERT_EQ(img.width(), 720);
    const double shown = boot->debug_state().at("shown").as_double();
    EXPECT_GT(shown, 0.1);
    EXPECT_LT(shown, 0.3);

    // The key art's sky at the top; the shade darkens the same art at the bottom.
    EXPECT_TRUE(near(img.get_pixel(600, 100), loading_art::KEY_ART_SKY));
    const Color bottom = img.get_pixel(600, 1270);
    EXPECT_LT(brightness(bottom), brightness(loading_art::KEY_ART_SKY) * 0.25f);

    // The lava inside the frame up to the value: red and bright, neither the frame nor the stand-in.
    LoadingBand::LoadBar *bar = boot->band()->bar();
    ASSERT_TRUE(bar->has_frame() && bar->lava());
    const Rect2 inner = bar->inner();
    const Rect2 at = run.on_screen(*bar);
    // Right of the seal cap, short of the glow at the edge.
    const Color lava = img.get_pixel(int(at.position.x + inner.position.x + 30), int(at.center().y));
    EXPECT_GT(lava.r, 0.6f);
    EXPECT_GT(lava.r, lava.g + 0.15f);
    EXPECT_FALSE(near(lava, LoadingBand::LoadBar::FILL));
    // Past the value the frame's dark inside shows through, no lava.
    const Color past = img.get_pixel(int(at.position.x + inner.right() - 10), int(at.center().y));
    EXPECT_LT(past.r, 0.5f);
}

TEST(BootScreens, WithoutArtTheBarIsAFlatTrackAndFill) {
    Scratch data("data");
    BootRun run({.data_dir = data.str()});
    ASSERT_TRUE(run.started());
    auto *boot = dynamic_cast<BootLoader *>(run.scene());
    ASSERT_TRUE(boot);
    run.shell().loader()->run_queued();
    run.frames(2);
    Image img = run.shot("boot_plain");
    LoadingBand::LoadBar *bar = boot->band()->bar();
    EXPECT_FALSE(bar->has_frame() || bar->lava());
    const Rect2 inner = bar->inner();
    const Rect2 at = run.on_screen(*bar);
    const int y = int(at.center().y);
    EXPECT_TRUE(
        near(img.get_pixel(int(at.position.x + inner.position.x + 8), y), LoadingBand::LoadBar::FILL));
    EXPECT_TRUE(near(img.get_pixel(int(at.position.x + inner.right() - 8), y), LoadingBand::LoadBar::TRACK));
    EXPECT_TRUE(
        near(img.get_pixel(int(at.position.x + inner.right() - 1), y), LoadingBand::LoadBar::TRACK_BORDER));
    // The plain backdrop fill above the shade.
    EXPECT_TRUE(near(img.get_pixel(360, 200), LoadingBackdrop::FILL));
}

TEST(BootScreens, TheBootScreenHandsOverToTheMainScreenAtThreeTenths) {
    Scratch data("data");
    BootRun run({.data_dir = data.str()});
    ASSERT_TRUE(run.started());
    run.shell().loader()->run_queued();
    int frames = 0;
    while (!run.shell().screen() && frames < 30) {
        run.frames(1);
        ++frames;
    }
    ASSERT_TRUE(run.shell().screen());
    EXPECT_EQ(run.scene(), run.shell().screen());
    EXPECT_LE(frames, 9);
    EXPECT_NEAR(LoadingBand::handoff(run.app().tree()), 0.3, 0.001);
    run.frames(2);
    // Headless there is no warm-up and so no cover: the first run's creation window shows.
    EXPECT_EQ(run.shell().screen()->boot_cover(), nullptr);
    EXPECT_EQ(run.shell().screen()->overlay_title(), "CHOOSE BEARER");
}

TEST(BootScreens, TheLoadingViewShowsTheNameThePixelSealAndItsBar) {
    Scratch data("data");
    BootRun run({.data_dir = data.str(), .scene = Shell::LOADING_VIEW_SCENE});
    ASSERT_TRUE(run.started());
    auto *view = dynamic_cast<LoadingView *>(run.scene());
    ASSERT_TRUE(view);
    run.frames(1);
    Image img = run.shot("loading_view");
    EXPECT_EQ(view->debug_loading_state().at("title").as_string(), "DRAVIK");
    auto *seal = dynamic_cast<LoadingView::LoadingSeal *>(view->find("LoadingSeal"));
    ASSERT_TRUE(seal);
    EXPECT_FALSE(seal->art());
    const Vec2 c = run.on_screen(*seal).center();
    // The upper block of the seal, and the bar below it where the ember is not.
    EXPECT_TRUE(near(img.get_pixel(int(c.x) - 12, int(c.y) - 20), Color::bytes(0x85, 0x79, 0x58)));
    EXPECT_TRUE(near(img.get_pixel(int(c.x) - 20, int(c.y) + 11), Color::bytes(0xc0, 0xab, 0x78)));
    // The first of the ring's dots, on the circle at angle 0, its corner on the seal's 3 px grid.
    const Rect2 at = run.on_screen(*seal);
    const Vec2 local = seal->size() * 0.5f + Vec2(70, 0);
    const Vec2 dot = at.position + Vec2(std::floor(local.x / 3) * 3, std::floor(local.y / 3) * 3);
    EXPECT_TRUE(near(img.get_pixel(int(dot.x) + 1, int(dot.y) + 1), Color::bytes(0xa3, 0x8d, 0x60)));
    // The title is drawn: light pixels across its middle.
    const Rect2 title = run.on_screen(*dynamic_cast<Control *>(view->find("LoadingTitle")));
    int light = 0;
    for (int x = int(title.position.x); x < int(title.right()); ++x)
        light += brightness(img.get_pixel(x, int(title.center().y))) > 1.8f;
    EXPECT_GT(light, 20);
    // Loaded, it opens the game under the scene root; the packaged files go four at a time.
    for (int i = 0; i < 1000 && !run.shell().screen(); ++i) {
        run.shell().loader()->run_queued();
        run.frames(1);
    }
    ASSERT_TRUE(run.shell().screen());
    EXPECT_EQ(run.shell().screen()->parent(), &run.app().tree().root());
}

// A window on SDL's dummy driver: a display as far as the game can tell, so the main screen warms
// up under its cover.
struct DummyWindow {
    DummyWindow() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv(FORCE_WINDOW_ENV, "1", 1);
    }
    ~DummyWindow() {
        unsetenv("SDL_VIDEODRIVER");
        unsetenv(FORCE_WINDOW_ENV);
    }
};

TEST(BootScreens, WithoutASaveTheCoverGoesAtOnceForTheCreationWindow) {
    Scratch data("data");
    DummyWindow window;
    BootRun run({.data_dir = data.str(), .headless = false, .loader_workers = -1});
    ASSERT_TRUE(run.started());
    int frames = 0;
    while (!run.shell().screen() && frames < 120) {
        run.shell().loader()->settle_all();
        run.frames(1);
        ++frames;
    }
    MainScreen *screen = run.shell().screen();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->boot_cover()); // the first frame, while the save is looked for
    run.frames(2);
    EXPECT_EQ(screen->boot_cover(), nullptr);
    EXPECT_EQ(screen->overlay_title(), "CHOOSE BEARER");
    EXPECT_FALSE(run.app().tree().shared<LoadingHandoff>().value);
}

TEST(BootScreens, TheMainScreenStartsUnderTheCoverWhichRunsOutAndGoes) {
    Scratch data("data");
    {
        // A character to load.
        BootRun first({.data_dir = data.str(), .scene = Shell::SCENE});
        ASSERT_TRUE(first.started());
        first.frames(2);
        auto *awaken = dynamic_cast<Control *>(first.shell().screen()->find("AWAKEN"));
        ASSERT_TRUE(awaken);
        first.tap(*awaken);
        ASSERT_TRUE(first.shell().screen()->started());
    }
    DummyWindow window;
    BootRun run({.data_dir = data.str(), .headless = false, .loader_workers = -1});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.app().window());
    int frames = 0;
    while (!run.shell().screen() && frames < 120) {
        // The workers load the scene; the frames wait for nothing but the band.
        run.shell().loader()->settle_all();
        run.frames(1);
        ++frames;
    }
    MainScreen *screen = run.shell().screen();
    ASSERT_TRUE(screen);
    BootCover *cover = screen->boot_cover();
    ASSERT_TRUE(cover);
    NodeRef cover_ref(cover);
    run.frames(1);
    EXPECT_TRUE(screen->started());
    Image img = run.shot("main_under_cover");
    ASSERT_FALSE(img.empty());
    EXPECT_EQ(cover->band()->status_label()->text(), "Preparing the world...");
    EXPECT_TRUE(cover->band()->status_label()->is_visible_in_tree());
    EXPECT_GE(cover->value(), 0.3);
    // The cover's backdrop over the fight: its plain fill where the battle view's sky would be.
    EXPECT_TRUE(near(img.get_pixel(img.width() / 2, img.height() / 8), LoadingBackdrop::FILL));
    // The status line is drawn: light pixels across its middle.
    const Rect2 status = run.on_screen(*cover->band()->status_label());
    int light = 0;
    for (int x = int(status.position.x); x < int(status.right()); ++x)
        light += brightness(img.get_pixel(x, int(status.center().y))) > 1.5f;
    EXPECT_GT(light, 10);
    // Released once the warm-up is done, it runs to the end and goes.
    for (int i = 0; i < 200 && cover_ref.alive(); ++i)
        run.frames(1);
    EXPECT_FALSE(cover_ref.alive());
    const auto &steps = screen->boot_steps();
    EXPECT_NE(std::find(steps.begin(), steps.end(), "warm_up"), steps.end());
    EXPECT_EQ(screen->boot_cover(), nullptr);
    EXPECT_FALSE(run.app().tree().shared<LoadingHandoff>().value);
    EXPECT_FALSE(screen->boot_holding());
}

} // namespace
