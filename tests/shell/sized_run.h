#pragma once
// A headless run of the game on a screen of a given pixel size, its clock driven by hand, with a
// character created and fighting on the battle page; over the tests' packaged root unless given another.

#include "base/clock.h"
#include "debug/developer_tools.h"
#include "engine/app.h"
#include "engine/input.h"
#include "engine/tree.h"
#include "game_run.h"
#include "shell/main_screen.h"
#include "shell/shell.h"

namespace sized_run {

// Phones, a tall phone and a tablet, then a short landscape window and a narrow one.
inline constexpr Vec2i PLAYER_SIZES[] = {{720, 1280}, {1080, 2400}, {1536, 2048}, {700, 420}, {300, 1300}};

class Phone {
public:
    explicit Phone(Vec2i pixels, const std::string &pack = DRAVIK_PACK_DIR)
        : app_(options(pixels)), input_(app_.tree(), &app_), shell_(app_, shell(data_, clock_, pack)) {
        developer_tools::install(shell_);
        shell_.register_scene();
        app_.start();
        frames(2);
        if (Control *awaken = find("AWAKEN")) {
            const Rect2 r = awaken->global_rect();
            input_.pointer_down(r.position + r.size * 0.5f);
            input_.pointer_up(r.position + r.size * 0.5f);
        }
        // The first stage's opening scene is skipped, as a player may.
        if (shell_.screen() && shell_.screen()->started())
            shell_.screen()->_finish_story_scene("skipped");
        frames(3);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            app_.frame(FIXED_STEP);
    }
    App &app() { return app_; }
    Tree &tree() { return app_.tree(); }
    MainScreen &screen() { return *shell_.screen(); }
    bool has_screen() { return shell_.screen() != nullptr; }
    // A short window's creation window scrolls, so the tap of the start may miss its button:
    // pressed where it is, the character is made.
    void make_character() {
        if (auto *awaken = find<Button>("AWAKEN")) {
            awaken->press();
            awaken->release();
            frames(3);
        }
    }
    GameState &game() { return *shell_.screen()->game(); }
    template <class T = Control> T *find(std::string_view name) {
        Node *n = shell_.screen() ? shell_.screen()->find(name) : nullptr;
        return n ? dynamic_cast<T *>(n) : nullptr;
    }
    // Saves the frame as a PNG and answers its pixels.
    Image shot(const std::string &name) {
        bool saved = false;
        app_.capture(game_run::shot_path(name), [&](bool ok) { saved = ok; });
        frames(1);
        EXPECT_TRUE(saved) << name;
        return app_.render_backend()->read_pixels().value_or(Image());
    }

private:
    static AppOptions options(Vec2i pixels) {
        AppOptions o;
        o.headless = true;
        o.size = pixels;
        return o;
    }
    static ShellOptions shell(const game_run::Scratch &data, const ManualClock &clock,
                              const std::string &pack) {
        ShellOptions s;
        s.data_dir = data.str();
        s.pack_dir = pack;
        s.clock = &clock;
        return s;
    }

    game_run::Scratch data_;
    ManualClock clock_;
    App app_;
    InputRouter input_;
    Shell shell_;
};

} // namespace sized_run
