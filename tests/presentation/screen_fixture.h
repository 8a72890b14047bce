#pragma once
// A tree with an interface (fixed-metrics fonts) on a fixed platform, the art cache over a pack
// folder as its service and the table of threaded loads on a loader without workers.

#include "../engine/ui_test_screen.h"
#include "pack_fixture.h"
#include "support/loading_art.h"

namespace presentation_test {

struct LoadingScreen {
    explicit LoadingScreen(bool with_art = true) {
        if (with_art) {
            EXPECT_TRUE(loading_art::write_all(writer));
        }
        loads.attach(screen.tree);
        screen.root->set_size({720, 1280});
    }
    ~LoadingScreen() {
        // Nodes go while the cache they were drawn from is still there.
        while (screen.tree.root().child_count() > 0)
            screen.tree.root().remove_child(screen.tree.root().child(-1)).reset();
        Loads::detach(screen.tree);
    }
    void frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i)
            screen.tree.step(dt);
    }
    // Frame time in steps the tree takes whole (it caps a frame at a second).
    void run(double seconds) {
        while (seconds > 1e-9) {
            const double dt = std::min(seconds, 0.5);
            screen.tree.step(dt);
            seconds -= dt;
        }
    }

    PackFolder folder;
    RealFileSystem writer{folder.root()};
    Loads loads{folder.pack()};
    ui_test::FakeScreen screen;
};

} // namespace presentation_test
