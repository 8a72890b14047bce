// The boot screens, headless on the dummy video driver: the game's start on its loading screen to
// the first frame of the main screen, one frame of the loading band over generated stand-ins for
// the loading art (the lava pass included), and whole boot-screen frames on the software renderer
// at 720 x 1280, with that art and without any.
#include "base/files.h"
#include "engine/app.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/loader.h"
#include "engine/render_backend.h"
#include "engine/resources.h"
#include "engine/thread_load.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "presentation/boot_loader.h"
#include "presentation/loading_band.h"
#include "shell/shell.h"
#include "support/loading_art.h"

#include "dummy_video.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string scratch(const std::string &name) {
    fs::path p = fs::temp_directory_path() / ("dravik_boot_bench_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
}

// A packaged root with the loading art and the main scene's description only.
const std::string &art_pack() {
    static const std::string dir = [] {
        std::string d = scratch("art_pack");
        RealFileSystem root(d);
        loading_art::write_all(root);
        root.write_text("scenes/main.json", "{\"scene\": \"game\"}");
        fs::copy(fs::path(DRAVIK_PACK_DIR) / "assets/fonts", fs::path(d) / "assets/fonts",
                 fs::copy_options::recursive);
        return d;
    }();
    return dir;
}

struct Run {
    Run(const std::string &data, const std::string &pack, int workers)
        : app(options()), input(app.tree(), &app), shell(app, shell_options(data, pack, workers)) {
        shell.register_scene();
        shell.register_boot_scenes();
    }
    static AppOptions options() {
        AppOptions o;
        o.headless = true;
        o.scene = Shell::BOOT_SCENE;
        return o;
    }
    static ShellOptions shell_options(const std::string &data, const std::string &pack, int workers) {
        ShellOptions s;
        s.data_dir = data;
        s.pack_dir = pack;
        s.loader_workers = workers;
        return s;
    }
    App app;
    InputRouter input;
    Shell shell;
};

// From nothing to the first drawn frame of the main screen: SDL, the window surface, fonts, the
// boot screen, the main scene loaded on the workers, the band's run to 0.3 (at least eight frames,
// stepped here as fast as they draw, where the game waits 1/60 s for each) and the main screen's
// start-up.
void BM_StartToFirstMainScreenFrame(benchmark::State &state) {
    dummy_video();
    const std::string data = scratch("start");
    int frames = 0;
    for (auto _ : state) {
        // Timed by hand: the run's teardown afterwards is not part of the start.
        const auto start = std::chrono::steady_clock::now();
        Run run(data, DRAVIK_PACK_DIR, -1);
        run.app.start();
        frames = 0;
        // Frames come as fast as they draw; the workers' load takes what it takes.
        const auto give_up = start + std::chrono::seconds(10);
        while (!run.shell.screen() && std::chrono::steady_clock::now() < give_up) {
            run.app.frame(FIXED_STEP);
            ++frames;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!run.shell.screen())
            state.SkipWithError("the main screen never came");
    }
    state.counters["frames"] = frames;
    fs::remove_all(data);
}
BENCHMARK(BM_StartToFirstMainScreenFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// The band alone over the art: its frame's work (tips, the lava worked out per pixel, the glow and
// embers) and its drawing on the software renderer.
void BM_BandFrameWithArt(benchmark::State &state) {
    dummy_video();
    PackFileSystem pack(art_pack());
    SystemClock clock;
    ResourceCache cache(pack, clock);
    Loader loader(cache);
    FixedPlatform platform;
    Tree tree;
    tree.set_platform(&platform);
    auto fonts = FontLibrary::create(std::make_unique<TtfFontBackend>(pack));
    TextRenderer text(*fonts);
    UiContext ui(tree, fonts.get(), &text);
    ui.theme().default_font = fonts->load(FontLibrary::SYSTEM_FONT_PATH);
    tree.set_service<ResourceCache>(&cache);
    auto *screen = tree.root().make_child<Control>("Screen");
    screen->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    LoadingBand *band = LoadingBand::build(*screen, 0.55, true);
    band->set_status("Preparing the world...");
    auto backend = SdlRenderBackend::software(720, 1280);
    tree.step(FIXED_STEP);
    for (auto _ : state) {
        tree.step(FIXED_STEP);
        backend->begin_frame(BLACK);
        render_canvas(*band, *backend);
        backend->end_frame();
    }
    if (!band->bar()->lava())
        state.SkipWithError("no lava: the art did not load");
    tree.root().remove_child(screen).reset();
    tree.set_service<ResourceCache>(nullptr);
}
BENCHMARK(BM_BandFrameWithArt)->Unit(benchmark::kMicrosecond);

// Whole frames of the boot screen held mid-load (the band at a quarter), as the app draws them:
// the tree's frame, the damage it leaves and its redraw.
void BM_BootScreenFrame(benchmark::State &state) {
    dummy_video();
    const bool art = state.range(0) != 0;
    const std::string data = scratch("frame");
    Run run(data, art ? art_pack() : std::string(DRAVIK_PACK_DIR), 0);
    run.app.start();
    auto *boot = dynamic_cast<BootLoader *>(run.app.tree().current_scene());
    if (!boot) {
        state.SkipWithError("no boot screen");
        return;
    }
    // The load stays open (no workers): the screen stays up however long the benchmark runs.
    boot->band()->set_value(0.25);
    for (int i = 0; i < 10; ++i)
        run.app.frame(FIXED_STEP);
    for (auto _ : state)
        run.app.frame(FIXED_STEP);
    state.SetLabel(art ? "with the loading art" : "without art");
    fs::remove_all(data);
}
BENCHMARK(BM_BootScreenFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
