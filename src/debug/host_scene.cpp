/*
 * Runs developer scenes over a real game screen by waiting, frame by frame, until the screen can
 * be worked on. One node holds the game scene and calls a builder after a number of frames;
 * another, added to the host, gets the game started and hands its state to a callback. A playing
 * scene chains the two, so its callback waits for the frames first and for play second.
 */
#include "debug/host_scene.h"

#include "engine/tree.h"
#include "engine/widgets.h"
#include "game/game_state.h"
#include "game/save_mode.h"
#include "shell/atlas_main.h"
#include "shell/shell.h"
#include "ui/screen_host.h"

namespace host_scene {

NodeRef hold_game_screen(Control &scene, Tree &tree) {
    scene.set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    scene.set_mouse_filter(MouseFilter::Ignore);
    auto host = tree.instantiate(Shell::SCENE);
    // Without an instance the caller gets an empty reference and the scene node has no child.
    if (!host)
        return {};
    // Taken before the move below, which leaves `host` null.
    NodeRef held(host.get());
    scene.add_child(std::move(host));
    return held;
}

namespace {

class HostScene : public Control {
public:
    HostScene(Tree &tree, std::string name, int settle, std::function<Control *(ScreenHost &)> build)
        : Control(std::move(name)), settle_(settle), build_(std::move(build)) {
        host_ = host_scene::hold_game_screen(*this, tree);
    }

protected:
    void notification(Notice notice) override {
        Control::notification(notice);
        if (notice == Notice::Ready)
            set_process(true);
    }
    void process(double) override {
        // With a settle of 3, two calls return here and the third builds; 0 and 1 both build on
        // the first.
        if (++frames_ < settle_)
            return;
        // Switched off before building, so the builder gets a single attempt even if the cast
        // below yields null.
        set_process(false);
        if (auto *host = host_.as<ScreenHost>())
            build_(*host);
    }

private:
    NodeRef host_;
    int frames_ = 0;
    int settle_;
    std::function<Control *(ScreenHost &)> build_;
};

class PlaySceneDriver : public Node {
public:
    PlaySceneDriver(ScreenHost &host, std::function<void(GameState &)> ready)
        : Node("PlaySceneDriver"), host_(&host), ready_(std::move(ready)) {
        set_process(true);
    }
    // Polls each frame through three waits: for a game, for its start, and for a state that is not
    // empty.
    void process(double) override {
        GameState *game = host_->session().game();
        if (!game)
            return;
        if (!host_->session().started()) {
            auto *awaken = dynamic_cast<Button *>(host_->find("AWAKEN"));
            // The button may appear or become enabled some frames later, so it is looked up again
            // each time; `pressed_` prevents a second press while the start is under way.
            if (awaken && !awaken->disabled() && !pressed_) {
                pressed_ = true;
                // Must come before the press, so that saving is already off when the new game
                // starts.
                game->set_auto_save_enabled(false);
                if (SaveMode *mode = game->services().save_mode)
                    mode->read_only = true;
                awaken->pressed.emit();
            }
            return;
        }
        if (game->state().empty())
            return;
        // Stops the polling first, so `ready_` runs once; the driver itself stays a child of the
        // host.
        set_process(false);
        ready_(*game);
    }

private:
    ScreenHost *host_;
    std::function<void(GameState &)> ready_;
    bool pressed_ = false;
};

} // namespace

void when_playing(ScreenHost &host, std::function<void(GameState &)> ready) {
    host.add_child(std::make_unique<PlaySceneDriver>(host, std::move(ready)));
}

void register_scene(Tree &tree, std::string scene, std::string node, int settle,
                    std::function<Control *(ScreenHost &)> build) {
    // The factory keeps this bare pointer, so it may only run while the tree exists. Name and
    // builder are copied on each run, which lets the scene be made repeatedly.
    Tree *t = &tree;
    tree.register_scene(std::move(scene), [t, node, settle, build] {
        return std::make_unique<HostScene>(*t, node, settle, build);
    });
}

void register_playing_scene(Tree &tree, std::string scene, std::string node, int settle,
                            std::function<void(ScreenHost &, GameState &)> ready) {
    // The builder returns null because there is no page yet: `ready` makes it later, once play has
    // begun.
    register_scene(tree, std::move(scene), std::move(node), settle, [ready](ScreenHost &host) -> Control * {
        when_playing(host, [&host, ready](GameState &game) { ready(host, game); });
        return nullptr;
    });
}

void once_started(AtlasMain &host, std::string mark, std::function<void(AtlasMain &)> act) {
    AtlasMain *screen = &host;
    host.page_rebuilt.connect([screen, mark, act] {
        if (!screen->started() || !screen->game() || screen->has_meta(mark))
            return;
        // Set before deferring, so another rebuild in between does not queue `act` twice.
        screen->set_meta(mark, true);
        // Deferred so that `act` does not run inside the signal of the rebuild that triggered it.
        screen->tree()->defer(screen, [screen, act] { act(*screen); });
    });
}

} // namespace host_scene
