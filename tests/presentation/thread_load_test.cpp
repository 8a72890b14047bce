// The table of threaded loads over a loader without workers: requests stay in progress until the
// test steps them or a `take` waits for them, so every case is deterministic.

#include "presentation/thread_load.h"

#include "engine/tree.h"
#include "pack_fixture.h"

#include <gtest/gtest.h>

namespace {

using presentation_test::Loads;
using presentation_test::PackFolder;

class ThreadLoad : public ::testing::Test {
protected:
    ThreadLoad() {
        folder.put_image("assets/a.png", Image(8, 4, Color(1, 0, 0, 1)));
        folder.put("scenes/main.json", "{\"scene\": \"game\"}");
    }
    PackFolder folder;
    Loads loads{folder.pack()};
};

TEST_F(ThreadLoad, TwoRequestsForOnePathStartOneLoad) {
    EXPECT_TRUE(thread_load::request("assets/a.png"));
    EXPECT_TRUE(thread_load::request("assets/a.png"));
    EXPECT_EQ(loads.loader.open_count(), 1u);
    EXPECT_EQ(thread_load::open_count(), 1u);
    EXPECT_EQ(loads.loader.run_queued(), 1);
    EXPECT_EQ(thread_load::status("assets/a.png"), LoadStatus::Loaded);
    Resource r = thread_load::take("assets/a.png");
    ASSERT_TRUE(r.texture);
    EXPECT_EQ(r.texture->width(), 8);
    EXPECT_FALSE(thread_load::is_open("assets/a.png"));
}

TEST_F(ThreadLoad, InMemoryIsRefusedAndTakenFromMemory) {
    Resource held = loads.cache.get("assets/a.png");
    ASSERT_TRUE(held);
    EXPECT_FALSE(thread_load::request("assets/a.png"));
    EXPECT_EQ(loads.loader.open_count(), 0u);
    EXPECT_EQ(thread_load::take("assets/a.png").texture, held.texture);
}

TEST_F(ThreadLoad, MissingAndEmptyPathsOpenNothingAndGiveNothing) {
    for (const char *path : {"assets/none.png", ""}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(thread_load::request(path));
        EXPECT_FALSE(thread_load::take(path));
        EXPECT_EQ(thread_load::status(path), LoadStatus::Invalid);
        EXPECT_TRUE(thread_load::ready(path));
    }
}

TEST_F(ThreadLoad, NeverRequestedOrAlreadyTakenIsInvalidAndReady) {
    EXPECT_EQ(thread_load::status("assets/a.png"), LoadStatus::Invalid);
    EXPECT_TRUE(thread_load::ready("assets/a.png"));
    ASSERT_TRUE(thread_load::request("assets/a.png"));
    thread_load::take("assets/a.png");
    EXPECT_EQ(thread_load::status("assets/a.png"), LoadStatus::Invalid);
    EXPECT_TRUE(thread_load::ready("assets/a.png"));
}

TEST_F(ThreadLoad, ProgressIsWrittenOnlyWhileInProgress) {
    ASSERT_TRUE(thread_load::request("scenes/main.json"));
    float progress = -1;
    EXPECT_EQ(thread_load::status("scenes/main.json", &progress), LoadStatus::InProgress);
    EXPECT_FALSE(thread_load::ready("scenes/main.json"));
    EXPECT_GE(progress, 0.0f);
    EXPECT_LE(progress, 1.0f);
    loads.loader.run_queued();
    progress = -1;
    EXPECT_EQ(thread_load::status("scenes/main.json", &progress), LoadStatus::Loaded);
    EXPECT_EQ(progress, -1);
    EXPECT_TRUE(thread_load::ready("scenes/main.json"));
}

TEST_F(ThreadLoad, TakingALoadInProgressWaitsReturnsItAndCloses) {
    ASSERT_TRUE(thread_load::request("scenes/main.json"));
    ASSERT_EQ(thread_load::status("scenes/main.json"), LoadStatus::InProgress);
    Resource r = thread_load::take("scenes/main.json");
    ASSERT_TRUE(r.data);
    EXPECT_EQ(*r.data, "{\"scene\": \"game\"}");
    EXPECT_FALSE(thread_load::is_open("scenes/main.json"));
    EXPECT_EQ(loads.loader.open_count(), 0u);
}

TEST_F(ThreadLoad, SecondUserGetsTheResourceByABlockingLoad) {
    ASSERT_TRUE(thread_load::request("assets/a.png")); // first user
    ASSERT_TRUE(thread_load::request("assets/a.png")); // second user: accepted as open
    loads.loader.run_queued();
    Resource first = thread_load::take("assets/a.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(thread_load::status("assets/a.png"), LoadStatus::Invalid);
    // The first still holds it: the second gets the same picture from memory.
    Resource second = thread_load::take("assets/a.png");
    EXPECT_EQ(second.texture, first.texture);
}

TEST_F(ThreadLoad, DropIfDoneWaitsForNothing) {
    ASSERT_TRUE(thread_load::request("assets/a.png"));
    EXPECT_FALSE(thread_load::drop_if_done("assets/a.png"));
    EXPECT_TRUE(thread_load::is_open("assets/a.png"));
    loads.loader.run_queued();
    EXPECT_TRUE(thread_load::drop_if_done("assets/a.png"));
    EXPECT_FALSE(thread_load::is_open("assets/a.png"));
    EXPECT_TRUE(thread_load::drop_if_done("assets/a.png"));
    // A closed path can be requested again once nobody holds the resource.
    loads.cache.release_unpinned();
    EXPECT_TRUE(thread_load::request("assets/a.png"));
}

TEST_F(ThreadLoad, QuitSettlesEveryOpenLoadFirst) {
    ASSERT_TRUE(thread_load::request("assets/a.png"));
    ASSERT_TRUE(thread_load::request("scenes/main.json"));
    Tree tree;
    thread_load::quit(tree);
    EXPECT_TRUE(tree.quit_requested());
    EXPECT_EQ(thread_load::open_count(), 0u);
    EXPECT_EQ(loads.loader.open_count(), 0u);
    // Settled loads are in memory.
    EXPECT_TRUE(loads.cache.in_memory("assets/a.png"));
    EXPECT_TRUE(loads.cache.in_memory("scenes/main.json"));
}

TEST_F(ThreadLoad, ALoadAnotherModuleOpenedOnTheLoaderIsLeftToIt) {
    ASSERT_TRUE(loads.loader.request("assets/a.png")); // the audio player, say
    EXPECT_FALSE(thread_load::is_open("assets/a.png"));
    // Taking through the table does not close the other module's load.
    EXPECT_TRUE(thread_load::take("assets/a.png"));
    EXPECT_TRUE(loads.loader.is_open("assets/a.png"));
}

TEST(ThreadLoadWithoutLoader, AnswersNothing) {
    thread_load::install(nullptr);
    EXPECT_FALSE(thread_load::request("assets/a.png"));
    EXPECT_EQ(thread_load::status("assets/a.png"), LoadStatus::Invalid);
    EXPECT_FALSE(thread_load::take("assets/a.png"));
    EXPECT_TRUE(thread_load::drop_if_done("assets/a.png"));
}

} // namespace
