// The back button on the content message of a game in a window: nothing can be played there, so it
// leaves the game, as closing the window would.

#include "engine/tree.h"
#include "shell/atlas_main.h"
#include "support/content_fixture.h"
#include "support/game_content.h"
#include "ui_test_screen.h"

#include <gtest/gtest.h>

namespace {

class StoppedHost : public AtlasMain {
public:
    using AtlasMain::AtlasMain;
    void stop() { _stop_for_content({"data/classes.json: file: not a JSON record"}, {}); }

protected:
    // It never boots: the content is taken as failed by hand.
    void notification(Notice notice) override {
        if (notice == Notice::Ready) {
            Control::notification(notice);
            return;
        }
        AtlasMain::notification(notice);
    }
};

TEST(ContentStopBack, TheBackButtonLeavesAWindowedGameThatCannotPlay) {
    fixture::Root root;
    test_support::game_content(root);
    root.write();
    ui_test::FakeScreen screen;
    screen.platform.is_headless = false;
    HostServices services;
    services.pack = &root.pack();
    auto *host = screen.root->add(std::make_unique<StoppedHost>(services));
    screen.frame();
    host->stop();
    screen.frame();
    ASSERT_TRUE(host->content_stopped());
    EXPECT_FALSE(screen.tree.quit_requested()) << "a window stays on the message";
    screen.tree.notify(Notice::BackRequest);
    screen.frame();
    EXPECT_TRUE(screen.tree.quit_requested());
    EXPECT_EQ(screen.tree.exit_code(), 0);
    host->queue_free();
    screen.frame();
}

} // namespace
