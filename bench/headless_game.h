#pragma once
// One headless run of the game screen over a data folder, for the benchmarks that drive it.
#include "base/clock.h"
#include "base/files.h"
#include "base/json.h"
#include "engine/app.h"
#include "engine/canvas_item.h"
#include "engine/input.h"
#include "engine/render_backend.h"
#include "engine/tree.h"
#include "engine/ui.h"
#include "shell/main_screen.h"
#include "shell/shell.h"

#include "dummy_video.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

struct HeadlessGame {
    static AppOptions options() {
        AppOptions o;
        o.headless = true;
        return o;
    }
    static ShellOptions shell_options(const std::string &data, bool software_display,
                                      const std::string &pack) {
        ShellOptions s;
        s.software_display = software_display;
        s.data_dir = data;
        s.pack_dir = pack;
        return s;
    }
    // With `software_display` the software renderer counts as a display: the start-up warms up. `pack`
    // is the packaged root, the build's own unless given.
    explicit HeadlessGame(const std::string &data, bool software_display = false,
                          const std::string &pack = DRAVIK_PACK_DIR)
        : app(options()), input(app.tree(), &app), shell(app, shell_options(data, software_display, pack)) {
        shell.register_scene();
    }
    App app;
    InputRouter input;
    Shell shell;
};

namespace headless_game {

// The run's own folder under the temporary folder, removed when the run ends.
inline const std::filesystem::path &scratch_root() {
    struct Root {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("dravik_shell_bench_" + std::to_string(::getpid()));
        ~Root() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Root root;
    return root.path;
}

// An empty scratch folder of this name for the run's data.
inline std::string scratch(const std::string &name) {
    namespace fs = std::filesystem;
    fs::path p = scratch_root() / name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
}

// A save of a new character; with a `best` above 0 its best and selected stage is `best`, and `edit`
// changes its state before it is written.
void write_save(const std::string &dir, int best = 0, const std::function<void(Dict &)> &edit = {});

// An empty scratch folder of this name holding the save of a new character, its state changed by
// `edit` first.
inline std::string new_game_save(const std::string &name, const std::function<void(Dict &)> &edit = {}) {
    const std::string dir = scratch(name);
    write_save(dir, 0, edit);
    return dir;
}

// The game screen started on the dummy video driver over a new character's save whose best stage is
// `best` and whose level is `level`, four frames in.
inline std::unique_ptr<HeadlessGame> playing_at(const std::string &name, int best, int level) {
    dummy_video();
    const std::string dir = new_game_save(name, [best, level](Dict &state) {
        state["highest_stage"] = best;
        state["level"] = level;
    });
    auto g = std::make_unique<HeadlessGame>(dir);
    g->app.start();
    for (int i = 0; i < 4; ++i)
        g->app.frame(FIXED_STEP);
    return g;
}

// The game screen up over an empty scratch folder, made once for the program on the dummy video
// driver and started with two frames (the creation window shows).
inline HeadlessGame &started(const std::string &name) {
    static std::unique_ptr<HeadlessGame> game = [&] {
        dummy_video();
        auto g = std::make_unique<HeadlessGame>(scratch(name));
        g->app.start();
        g->app.frame(FIXED_STEP);
        g->app.frame(FIXED_STEP);
        return g;
    }();
    return *game;
}

// While it lives, every frame of `tree` is drawn whole on the software renderer at 720 by 1280.
class SoftwareFrames {
public:
    explicit SoftwareFrames(Tree &tree) : tree_(tree), backend_(SdlRenderBackend::software(720, 1280)) {
        painter_.set_full_redraws(true);
        if (backend_)
            tree_.set_render_pass([this] {
                painter_.paint(tree_.root(), *backend_, BLACK);
                backend_->end_frame();
            });
    }
    ~SoftwareFrames() {
        if (backend_)
            tree_.set_render_pass({});
    }
    SoftwareFrames(const SoftwareFrames &) = delete;
    SoftwareFrames &operator=(const SoftwareFrames &) = delete;
    // Null when no software renderer could be made.
    SdlRenderBackend *backend() { return backend_.get(); }

private:
    Tree &tree_;
    std::unique_ptr<SdlRenderBackend> backend_;
    CanvasPainter painter_;
};

// Whether the stage boss (or a terminal enemy) is fighting.
bool boss_up(HeadlessGame &run);

// Calls the stage boss when none fights and makes it and the hero last, so the fight runs on.
void keep_boss(HeadlessGame &run);

// The game screen started over the save in `dir`, its stage boss fighting for 30 frames.
inline std::unique_ptr<HeadlessGame> in_boss_fight(const std::string &dir) {
    dummy_video();
    auto r = std::make_unique<HeadlessGame>(dir);
    r->app.start();
    for (int i = 0; i < 3; ++i)
        r->app.frame(FIXED_STEP);
    keep_boss(*r);
    for (int i = 0; i < 30; ++i)
        r->app.frame(FIXED_STEP);
    return r;
}

// A new character's save with a male hero (his character identity says so too, or the save's
// check refuses it).
inline std::string male_hero_save(const std::string &name) {
    return new_game_save(name, [](Dict &state) {
        state["gender"] = "male";
        json::rec_mut(state, "character_identity")["gender"] = "male";
    });
}

// The benchmark's frames of the whole page, fully redrawn. Every `every` frames, untimed, the stage
// boss is kept up and `refill` runs; it answers false to end the run early. Answers the frames run.
inline int64_t page_frames(benchmark::State &state, HeadlessGame &run, const std::function<void()> &each = {},
                           const std::function<bool()> &refill = {}, int every = 120) {
    run.app.painter().set_full_redraws(true);
    int64_t n = 0;
    for (auto _ : state) {
        if (each)
            each();
        run.app.frame(FIXED_STEP);
        if (++n % every == 0) {
            state.PauseTiming();
            keep_boss(run);
            const bool go_on = !refill || refill();
            state.ResumeTiming();
            if (!go_on)
                break;
        }
    }
    run.app.painter().set_full_redraws(false);
    return n;
}

// A male hero's game screen, its stage boss fighting. Callers keep it in a function's static, made
// after the statics the game itself makes, so it is torn down before them.
inline std::unique_ptr<HeadlessGame> male_hero_boss_fight(const std::string &name) {
    return in_boss_fight(male_hero_save(name));
}

// The game screen over a save whose best stage is `best`, started and run 60 frames into its
// fight (kept as `male_hero_boss_fight` is).
inline std::unique_ptr<HeadlessGame> fighting_on(const std::string &name, int best) {
    const std::string dir = scratch(name);
    write_save(dir, best);
    dummy_video();
    auto run = std::make_unique<HeadlessGame>(dir);
    run->app.start();
    for (int i = 0; i < 60; ++i)
        run->app.frame(FIXED_STEP);
    return run;
}

// Times opening a window with `open` and laying it out; it is closed, untimed, after every round.
inline void window_builds(benchmark::State &state, HeadlessGame &r,
                          const std::function<void(MainScreen &)> &open) {
    MainScreen &host = *r.shell.screen();
    for (auto _ : state) {
        open(host);
        if (UiContext *ui = host.ui())
            ui->run_layout();
        state.PauseTiming();
        host._close_modal();
        r.app.tree().flush_frees();
        state.ResumeTiming();
    }
}

// Times whole frames, redrawn in full on the software renderer at 720 by 1280, with the window that
// `open` shows up; counts the draw calls of the last one and closes the window after.
inline void window_frames(benchmark::State &state, HeadlessGame &r,
                          const std::function<void(MainScreen &)> &open) {
    MainScreen &host = *r.shell.screen();
    Tree &tree = r.app.tree();
    SoftwareFrames frames(tree);
    SdlRenderBackend *backend = frames.backend();
    if (!backend)
        return state.SkipWithError("no software renderer");
    open(host);
    tree.step(FIXED_STEP);
    for (auto _ : state)
        tree.step(FIXED_STEP);
    state.counters["draw_calls"] = backend->stats().draw_calls;
    host._close_modal();
}

} // namespace headless_game
