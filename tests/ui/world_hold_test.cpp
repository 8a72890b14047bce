// The world hold on a bare tree: which holders count, when the host's handler stops and runs again,
// and the keeper that holds the overlay order while the host's own loop is stopped.

#include "ui/world_hold.h"

#include "ui_test_screen.h"

#include <gtest/gtest.h>

namespace {

// A host that counts its overlay order passes, or has none.
class Host : public Control, public WorldHoldTable {
public:
    explicit Host(bool orders) : Control("Host"), orders_(orders) { set_process(true); }
    bool offers_overlay_order() const override { return orders_; }
    void keep_overlay_order() override { ++passes; }
    int passes = 0;

private:
    bool orders_;
};

struct Bench {
    ui_test::FakeScreen screen;
    Host *host;
    explicit Bench(bool orders = true) { host = screen.root->make_child<Host>(orders); }
    Control *holder(const char *name) { return screen.root->make_child<Control>(name); }
    int keepers() const {
        int n = 0;
        for (Node *child : host->children())
            if (child->name().rfind(world_hold::KEEPER, 0) == 0 && !child->queued_for_freeing())
                ++n;
        return n;
    }
};

TEST(WorldHold, TheLastReleaseOfTwoHoldersRestartsTheHost) {
    Bench b;
    Control *first = b.holder("First");
    Control *second = b.holder("Second");
    world_hold::hold(b.host, first);
    world_hold::hold(b.host, second);
    // A second hold of the same holder stays one entry.
    world_hold::hold(b.host, first);
    EXPECT_EQ(b.host->world_holds.size(), 2u);
    EXPECT_FALSE(b.host->is_processing());
    EXPECT_TRUE(world_hold::held(b.host));

    world_hold::release(b.host, first);
    EXPECT_FALSE(b.host->is_processing());
    EXPECT_TRUE(world_hold::held(b.host));
    // Releasing a holder that holds nothing changes nothing.
    world_hold::release(b.host, first);
    EXPECT_FALSE(b.host->is_processing());

    world_hold::release(b.host, second);
    EXPECT_TRUE(b.host->is_processing());
    EXPECT_FALSE(world_hold::held(b.host));
}

TEST(WorldHold, AGoneHolderStopsCountingAtOnceButRestartsNothing) {
    struct Row {
        const char *how;
        void (*leave)(Bench &, Control *);
    };
    const Row rows[] = {
        {"freed",
         [](Bench &b, Control *c) {
             c->queue_free();
             b.screen.frame();
         }},
        {"about to be freed", [](Bench &, Control *c) { c->queue_free(); }},
        {"out of the tree", [](Bench &b, Control *c) { b.screen.tree.free_later(c->detach()); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.how);
        Bench b;
        Control *holder = b.holder("Holder");
        world_hold::hold(b.host, holder);
        row.leave(b, holder);
        EXPECT_FALSE(world_hold::held(b.host));
        EXPECT_FALSE(b.host->is_processing());
        b.screen.frame();
        EXPECT_FALSE(b.host->is_processing()) << "only a release or the watchdog restarts the host";
        EXPECT_TRUE(world_hold::live(b.host).empty());
        // A release without an owner still finds no live holder and restarts the host.
        world_hold::release(b.host, nullptr);
        EXPECT_TRUE(b.host->is_processing());
    }
}

TEST(WorldHold, OneKeeperKeepsTheOverlayOrderForEachHoldPeriod) {
    Bench b;
    Control *first = b.holder("First");
    Control *second = b.holder("Second");
    world_hold::hold(b.host, first);
    world_hold::hold(b.host, second);
    EXPECT_EQ(b.keepers(), 1);
    ASSERT_TRUE(b.host->find_child(world_hold::KEEPER));
    b.screen.frame();
    // The end-of-frame pass of each hold, then the keeper's.
    const int after_first_frame = b.host->passes;
    EXPECT_GE(after_first_frame, 3);
    b.screen.frame();
    EXPECT_EQ(b.host->passes, after_first_frame + 1);

    world_hold::release(b.host, first);
    b.screen.frame();
    EXPECT_EQ(b.keepers(), 1);
    world_hold::release(b.host, second);
    b.screen.frame();
    b.screen.frame();
    EXPECT_EQ(b.keepers(), 0);
    EXPECT_FALSE(b.host->find_child(world_hold::KEEPER));
    const int settled = b.host->passes;
    b.screen.frame();
    EXPECT_EQ(b.host->passes, settled);

    // A new period, even in the frame whose keeper is leaving, gets one keeper under its own name.
    world_hold::hold(b.host, first);
    world_hold::release(b.host, first);
    ASSERT_TRUE(b.host->find_child(world_hold::KEEPER));
    b.host->find_child(world_hold::KEEPER)->queue_free();
    world_hold::hold(b.host, first);
    EXPECT_EQ(b.keepers(), 1);
    EXPECT_TRUE(b.host->find_child(world_hold::KEEPER));
}

TEST(WorldHold, AHostWithoutOverlayOrderGetsNoKeeper) {
    Bench b(false);
    Control *holder = b.holder("Holder");
    world_hold::hold(b.host, holder);
    EXPECT_FALSE(b.host->is_processing());
    b.screen.frame();
    EXPECT_EQ(b.keepers(), 0);
    EXPECT_EQ(b.host->passes, 0);
    world_hold::release(b.host, holder);
    EXPECT_TRUE(b.host->is_processing());
}

TEST(WorldHold, MissingHostsAndOwnersHoldNothing) {
    Bench b;
    Control *holder = b.holder("Holder");
    world_hold::hold(nullptr, holder);
    world_hold::release(nullptr, holder);
    world_hold::hold(b.host, nullptr);
    EXPECT_TRUE(b.host->is_processing());
    EXPECT_TRUE(b.host->world_holds.empty());
    EXPECT_FALSE(world_hold::held(nullptr));
    // A node without a table reads as an empty one and is never stopped.
    world_hold::hold(b.screen.root, holder);
    EXPECT_FALSE(world_hold::held(b.screen.root));
    EXPECT_TRUE(world_hold::live(b.screen.root).empty());
}

} // namespace
