#pragma once
// One headless run of the game for screen tests: a real app on the software renderer, its input
// router and the game screen over a scratch data folder, with taps, frames and shots.

#include "base/clock.h"
#include "base/files.h"
#include "cloud/plugin.h"
#include "debug/developer_tools.h"
#include "engine/app.h"
#include "engine/input.h"
#include "engine/widgets.h"
#include "shell/shell.h"
#include "shop/ad_service.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace game_run {

namespace fs = std::filesystem;

// A scratch folder for saves, removed at the end.
struct Scratch {
    fs::path path;
    Scratch() {
        static int n = 0;
        path = fs::temp_directory_path() /
               ("dravik_shell_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Scratch() { fs::remove_all(path); }
    std::string str() const { return path.string(); }
};

inline std::string shot_path(const std::string &name) {
    fs::path dir = fs::temp_directory_path() / "dravik_shell_shots";
    fs::create_directories(dir);
    return (dir / (name + ".png")).string();
}

inline std::string read_file(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One run of the game: a headless app, its input and the game screen over a data folder.
class GameRun {
public:
    // `clock` drives the screen's monotonic time by hand when given; with `software_display` the
    // software renderer counts as a display, so the start-up warms up as in a window.
    explicit GameRun(const std::string &data_dir, std::string pack_dir = DRAVIK_PACK_DIR,
                     FileSystem *files = nullptr, const Clock *clock = nullptr, bool software_display = false)
        : app_(options()), input_(app_.tree(), &app_),
          shell_(app_, shell_options(data_dir, pack_dir, files, clock, software_display)) {
        developer_tools::install(shell_);
        shell_.register_scene();
        started_ = app_.start();
    }

    bool started() const { return started_; }
    App &app() { return app_; }
    InputRouter &input() { return input_; }
    MainScreen &screen() { return *shell_.screen(); }
    GameState &game() { return *shell_.screen()->game(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            app_.frame(FIXED_STEP);
    }
    template <class T = Control> T *find(std::string_view name) {
        Node *n = shell_.screen()->find(name);
        return n ? dynamic_cast<T *>(n) : nullptr;
    }
    // The text of the help sheet's card `n` (from 1), or null without one.
    Label *help_text(int n) {
        Node *card = find("HelpCard" + std::to_string(n));
        return card ? dynamic_cast<Label *>(card->find("HelpText")) : nullptr;
    }
    bool visible(std::string_view name) {
        auto *c = find(name);
        return c && c->is_visible_in_tree();
    }
    // A touch on the middle of the named control, as the player's finger gives it.
    void tap(std::string_view name) {
        Control *c = find(name);
        ASSERT_TRUE(c) << name;
        const Rect2 r = c->global_rect();
        const Vec2 at = r.position + r.size * 0.5f;
        input_.pointer_down(at);
        input_.pointer_up(at);
        frames(1);
    }
    // Saves the frame as a PNG and answers its pixels.
    Image shot(const std::string &name) {
        bool saved = false;
        app_.capture(shot_path(name), [&](bool ok) { saved = ok; });
        frames(1);
        EXPECT_TRUE(saved) << name;
        return app_.render_backend()->read_pixels().value_or(Image());
    }
    void back() {
        app_.tree().notify(Notice::BackRequest);
        frames(1);
    }

private:
    static AppOptions options() {
        AppOptions o;
        o.headless = true;
        return o;
    }
    static ShellOptions shell_options(const std::string &data, const std::string &pack, FileSystem *files,
                                      const Clock *clock, bool software_display) {
        ShellOptions s;
        s.software_display = software_display;
        s.data_dir = data;
        s.pack_dir = pack;
        s.files = files;
        s.clock = clock;
        return s;
    }

    App app_;
    InputRouter input_;
    Shell shell_;
    bool started_ = false;
};

// `to` made the same as `from` through links, less the entries at the relative paths `hidden`; folders
// on the way to a hidden entry are made anew. A packaged root without some of its art.
inline void mirror_pack(const fs::path &from, const fs::path &to, const std::vector<fs::path> &hidden,
                        const fs::path &rel = {}) {
    for (const fs::directory_entry &e : fs::directory_iterator(from)) {
        const fs::path here = rel / e.path().filename();
        bool gone = false, above = false;
        for (const fs::path &h : hidden) {
            gone = gone || h == here;
            above = above || std::mismatch(here.begin(), here.end(), h.begin(), h.end()).first == here.end();
        }
        if (gone)
            continue;
        if (above && e.is_directory()) {
            fs::create_directory(to / e.path().filename());
            mirror_pack(e.path(), to / e.path().filename(), hidden, here);
        } else {
            fs::create_symlink(e.path(), to / e.path().filename());
        }
    }
}

// Creates a hero on the shipped content, its first stage's opening scene showing.
inline void create_into_story(GameRun &run) {
    run.frames(2);
    ASSERT_TRUE(run.find<Button>("AWAKEN"));
    run.tap("AWAKEN");
    ASSERT_TRUE(run.screen().started());
}

// Creates a hero and skips the opening scene its first stage plays, so its fight runs.
inline void create(GameRun &run) {
    create_into_story(run);
    run.screen()._finish_story_scene("skipped");
}

// Hands the tree advert plugins after start-up, as a platform that has them does, and starts its
// advert service: it is ready a few frames on, as the game's own is by the first tap.
inline void attach_plugins(GameRun &run, PluginRegistry &plugins) {
    run.app().tree().set_service<PluginRegistry>(&plugins);
    ad_service::boot(run.screen());
}

// How many colours a part of a shot shows, sampled every `step` pixels: a drawn part shows several.
inline size_t shot_colours(const Image &shot, const Rect2 &at, int step = 2) {
    std::set<uint32_t> seen;
    for (int y = std::max(0, int(at.top())); y < std::min(shot.height(), int(at.bottom())); y += step)
        for (int x = std::max(0, int(at.left())); x < std::min(shot.width(), int(at.right())); x += step) {
            const Color c = shot.get_pixel(x, y);
            seen.insert(uint32_t(c.r * 255) << 16 | uint32_t(c.g * 255) << 8 | uint32_t(c.b * 255));
        }
    return seen.size();
}

// The labels with text inside the window in front that a toast covers, each named with its text.
inline std::vector<std::string> toast_covers(Node &screen) {
    std::vector<std::string> covered;
    auto *toast = dynamic_cast<Control *>(screen.find("NotificationRow"));
    Node *panel = screen.find("ModalPanel");
    if (!toast || !toast->is_visible_in_tree() || !panel)
        return {"(no toast over a window)"};
    const Rect2 pill = toast->global_rect();
    std::function<void(const Node &)> walk = [&](const Node &n) {
        if (const auto *l = dynamic_cast<const Label *>(&n);
            l && l->is_visible_in_tree() && l->text().find_first_not_of(" \n") != std::string::npos) {
            const Rect2 r = l->global_rect();
            if (pill.bottom() > r.top() && r.bottom() > pill.top() && pill.right() > r.left() &&
                r.right() > pill.left())
                covered.push_back(l->name() + " \"" + l->text() + "\"");
        }
        for (const Node *child : n.children())
            walk(*child);
    };
    walk(*panel);
    return covered;
}

} // namespace game_run
