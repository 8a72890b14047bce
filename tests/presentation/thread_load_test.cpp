// The table of threaded loads over a loader without workers: requests stay in progress until the
// test steps them or a `take` waits for them, so every case is deterministic.

#include "engine/thread_load.h"

#include "engine/tree.h"
#include "pack_fixture.h"

#include <gtest/gtest.h>

namespace {

using presentation_test::Loads;
using presentation_test::PackFolder;

// Gives each test its own folder, loader and table. The folder is declared first because loads is
// built from its pack. Both members exist before the constructor body runs, so the two files are
// added after the pack was handed over.
class ThreadLoad : public ::testing::Test {
protected:
    ThreadLoad() {
        folder.put_image("assets/a.png", Image(8, 4, Color(1, 0, 0, 1)));
        folder.put("scenes/main.json", "{\"scene\": \"game\"}");
    }
    PackFolder folder;
    Loads loads{folder.pack()};
};

// A request answers whether the path is now open, not whether it started a load: the second call
// returns true while the loader and the table still count one.
TEST_F(ThreadLoad, TwoRequestsForOnePathStartOneLoad) {
    EXPECT_TRUE(loads.table.request("assets/a.png"));
    EXPECT_TRUE(loads.table.request("assets/a.png"));
    EXPECT_EQ(loads.loader.open_count(), 1u);
    EXPECT_EQ(loads.table.open_count(), 1u);
    // Nothing advances by itself; this step finishes the queued loads and returns how many there
    // were.
    EXPECT_EQ(loads.loader.run_queued(), 1);
    EXPECT_EQ(loads.table.status("assets/a.png"), LoadStatus::Loaded);
    Resource r = loads.table.take("assets/a.png");
    ASSERT_TRUE(r.texture);
    EXPECT_EQ(r.texture->width(), 8);
    EXPECT_FALSE(loads.table.is_open("assets/a.png"));
}

// Refusal here means there is nothing to load, not that the path is bad, so a caller has to go on
// to take, which hands back the very texture that is held.
TEST_F(ThreadLoad, InMemoryIsRefusedAndTakenFromMemory) {
    Resource held = loads.cache.get("assets/a.png");
    ASSERT_TRUE(held);
    EXPECT_FALSE(loads.table.request("assets/a.png"));
    EXPECT_EQ(loads.loader.open_count(), 0u);
    EXPECT_EQ(loads.table.take("assets/a.png").texture, held.texture);
}

// The two paths fail alike. ready is true for them although status is Invalid, so a caller that
// polls until ready does not wait forever on a file that is not there.
TEST_F(ThreadLoad, MissingAndEmptyPathsOpenNothingAndGiveNothing) {
    for (const char *path : {"assets/none.png", ""}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(loads.table.request(path));
        EXPECT_FALSE(loads.table.take(path));
        EXPECT_EQ(loads.table.status(path), LoadStatus::Invalid);
        EXPECT_TRUE(loads.table.ready(path));
    }
}

TEST_F(ThreadLoad, NeverRequestedOrAlreadyTakenIsInvalidAndReady) {
    EXPECT_EQ(loads.table.status("assets/a.png"), LoadStatus::Invalid);
    EXPECT_TRUE(loads.table.ready("assets/a.png"));
    ASSERT_TRUE(loads.table.request("assets/a.png"));
    // Nothing has run the loader yet, so this take has to finish the load itself; it also closes
    // the entry, and the path reads as if it had never been requested.
    loads.table.take("assets/a.png");
    EXPECT_EQ(loads.table.status("assets/a.png"), LoadStatus::Invalid);
    EXPECT_TRUE(loads.table.ready("assets/a.png"));
}

TEST_F(ThreadLoad, ProgressIsWrittenOnlyWhileInProgress) {
    ASSERT_TRUE(loads.table.request("scenes/main.json"));
    // -1 lies outside the 0 to 1 range, so any write shows. It is set again before the second
    // query, where it has to survive because the load is done.
    float progress = -1;
    EXPECT_EQ(loads.table.status("scenes/main.json", &progress), LoadStatus::InProgress);
    EXPECT_FALSE(loads.table.ready("scenes/main.json"));
    EXPECT_GE(progress, 0.0f);
    EXPECT_LE(progress, 1.0f);
    loads.loader.run_queued();
    progress = -1;
    EXPECT_EQ(loads.table.status("scenes/main.json", &progress), LoadStatus::Loaded);
    EXPECT_EQ(progress, -1);
    EXPECT_TRUE(loads.table.ready("scenes/main.json"));
}

// No run_queued call comes before the take, so the data can only arrive because take completes the
// load. The loader's own entry has to be closed as well as the table's.
TEST_F(ThreadLoad, TakingALoadInProgressWaitsReturnsItAndCloses) {
    ASSERT_TRUE(loads.table.request("scenes/main.json"));
    ASSERT_EQ(loads.table.status("scenes/main.json"), LoadStatus::InProgress);
    Resource r = loads.table.take("scenes/main.json");
    ASSERT_TRUE(r.data);
    EXPECT_EQ(*r.data, "{\"scene\": \"game\"}");
    EXPECT_FALSE(loads.table.is_open("scenes/main.json"));
    EXPECT_EQ(loads.loader.open_count(), 0u);
}

TEST_F(ThreadLoad, SecondUserGetsTheResourceByABlockingLoad) {
    ASSERT_TRUE(loads.table.request("assets/a.png")); // first user
    ASSERT_TRUE(loads.table.request("assets/a.png")); // second user: accepted as open
    loads.loader.run_queued();
    Resource first = loads.table.take("assets/a.png");
    ASSERT_TRUE(first);
    // Two accepted requests share one entry and are not counted, so the first take closes it for
    // both users. The second has to call take without relying on status.
    EXPECT_EQ(loads.table.status("assets/a.png"), LoadStatus::Invalid);
    // The first still holds it: the second gets the same picture from memory.
    Resource second = loads.table.take("assets/a.png");
    EXPECT_EQ(second.texture, first.texture);
}

// The result tells whether the path is no longer open: false while in progress, with the load left
// alone, and true both when it drops a finished load and when there was nothing to drop.
TEST_F(ThreadLoad, DropIfDoneWaitsForNothing) {
    ASSERT_TRUE(loads.table.request("assets/a.png"));
    EXPECT_FALSE(loads.table.drop_if_done("assets/a.png"));
    EXPECT_TRUE(loads.table.is_open("assets/a.png"));
    loads.loader.run_queued();
    EXPECT_TRUE(loads.table.drop_if_done("assets/a.png"));
    EXPECT_FALSE(loads.table.is_open("assets/a.png"));
    EXPECT_TRUE(loads.table.drop_if_done("assets/a.png"));
    // A closed path can be requested again once nobody holds the resource.
    loads.cache.release_unpinned();
    // A resource still in memory would make this request return false, as
    // InMemoryIsRefusedAndTakenFromMemory shows, hence the release before it.
    EXPECT_TRUE(loads.table.request("assets/a.png"));
}

TEST_F(ThreadLoad, QuitSettlesEveryOpenLoadFirst) {
    ASSERT_TRUE(loads.table.request("assets/a.png"));
    ASSERT_TRUE(loads.table.request("scenes/main.json"));
    Tree tree;
    // quit is given only the tree, so the table has to be attached to it for its open loads to be
    // found.
    loads.attach(tree);
    thread_load::quit(tree);
    EXPECT_TRUE(tree.quit_requested());
    EXPECT_EQ(loads.table.open_count(), 0u);
    // Neither load was stepped, so quit itself had to finish them; the memory checks below show
    // they were completed, not thrown away.
    EXPECT_EQ(loads.loader.open_count(), 0u);
    // Settled loads are in memory.
    EXPECT_TRUE(loads.cache.in_memory("assets/a.png"));
    EXPECT_TRUE(loads.cache.in_memory("scenes/main.json"));
}

TEST_F(ThreadLoad, ALoadAnotherModuleOpenedOnTheLoaderIsLeftToIt) {
    // Requested on the loader directly, past the table, so the table has no entry of its own for
    // the path.
    ASSERT_TRUE(loads.loader.request("assets/a.png")); // the audio player, say
    EXPECT_FALSE(loads.table.is_open("assets/a.png"));
    // Taking through the table does not close the other module's load.
    EXPECT_TRUE(loads.table.take("assets/a.png"));
    EXPECT_TRUE(loads.loader.is_open("assets/a.png"));
}

// A default table has no loader. Its calls give the same answers as for a path that was never
// requested, so callers need no separate check.
TEST(ThreadLoadWithoutLoader, AnswersNothing) {
    thread_load::Table table;
    EXPECT_FALSE(table.request("assets/a.png"));
    EXPECT_EQ(table.status("assets/a.png"), LoadStatus::Invalid);
    EXPECT_FALSE(table.take("assets/a.png"));
    EXPECT_TRUE(table.drop_if_done("assets/a.png"));
    // A tree without a table has none to lend, and still quits.
    Tree tree;
    EXPECT_EQ(thread_load::of(&tree), nullptr);
    // The free function accepts the null table that of returned for this tree.
    EXPECT_FALSE(thread_load::request(thread_load::of(&tree), "assets/a.png"));
    thread_load::quit(tree);
    EXPECT_TRUE(tree.quit_requested());
}

TEST(ThreadLoadTables, EachTreeKeepsItsOwnOpenLoads) {
    PackFolder folder;
    folder.put_image("assets/a.png", Image(8, 4, Color(1, 0, 0, 1)));
    // Both read the same folder, but each has its own loader, cache and table, so one path can be
    // open in one and not in the other.
    Loads first(folder.pack()), second(folder.pack());
    Tree one, two;
    first.attach(one);
    second.attach(two);
    EXPECT_TRUE(thread_load::request(thread_load::of(&one), "assets/a.png"));
    EXPECT_TRUE(thread_load::of(&one)->is_open("assets/a.png"));
    EXPECT_FALSE(thread_load::of(&two)->is_open("assets/a.png"));
    thread_load::quit(two);
    EXPECT_TRUE(thread_load::of(&one)->is_open("assets/a.png")) << "another tree's quit leaves it";
    // Tree one never quits here, so its load is settled by hand before the objects are destroyed.
    first.table.settle_all();
}

} // namespace
