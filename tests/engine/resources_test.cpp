/*
 * Tests a byte-bounded resource cache and a threaded loader built on it, using real files in a
 * temporary folder. The fixture writes files through one file system, and the tests read them
 * through a fault-injecting wrapper that counts calls, so a test can check how often storage was
 * asked as well as what came back. A manual clock drives the expiry of remembered misses, and a
 * log sink captures reported paths. The loader tests fix the thread timing in two ways: a single
 * worker takes requests in order, and a gated file system holds a chosen read until the test opens
 * it.
 */
#include "engine/loader.h"
#include "engine/resources.h"

#include "base/log.h"
#include "draw_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Op = FaultyFileSystem::Op;

const Color RED{1, 0, 0, 1};

// A packaged root in a fresh temporary folder with a few generated files.
class PackFixture : public ::testing::Test {
protected:
    // The order matters: the folder has to exist before the writer is used, and put_image goes
    // through writer_. Tests may add files later the same way, and pack_ finds them although it
    // was built earlier.
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("dravik_resources_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears whatever an earlier run with the same seed and test name left behind, so each
        // test starts with just the files written below.
        fs::remove_all(root_);
        fs::create_directories(root_);
        writer_ = std::make_unique<RealFileSystem>(root_.string());
        // Only the 5 by 4 block at (2, 1) is filled. The pixel reads and the opaque bounds in
        // later tests depend on these numbers.
        put_image("assets/a.png", draw_test::sprite(16, 8, {2, 1, 5, 4}, RED));
        put_image("assets/b.png", Image(32, 32, WHITE));
        writer_->write_text("data/table.json", "{\"rows\": []}");
        writer_->write_text("assets/broken.png", "not a png at all");
        pack_ = std::make_unique<PackFileSystem>(root_.string());
        faulty_ = std::make_unique<FaultyFileSystem>(*pack_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // A failed ASSERT leaves only this helper, not the calling test: the failure is recorded and
    // the test body goes on.
    void put_image(const std::string &path, const Image &img) {
        std::optional<std::string> png = img.encode_png();
        ASSERT_TRUE(png);
        ASSERT_TRUE(writer_->write_text(path, *png));
    }

    fs::path root_;
    // The wrapper in faulty_ is built on *pack_, so pack_ is declared first and destroyed after
    // it.
    std::unique_ptr<RealFileSystem> writer_;
    std::unique_ptr<PackFileSystem> pack_;
    std::unique_ptr<FaultyFileSystem> faulty_;
    ManualClock clock_;
    log_line::TestSink logs_;
};

using ResourceCacheTest = PackFixture;

TEST_F(ResourceCacheTest, LoadsImagesAsTexturesAndOtherFilesAsText) {
    ResourceCache cache(*faulty_, clock_);
    TextureRef a = cache.texture("assets/a.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->width(), 16);
    EXPECT_EQ(a->path(), "assets/a.png");
    EXPECT_EQ(a->get_pixel(3, 2), RED); // pixels held until the first upload
    auto text = cache.data("data/table.json");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "{\"rows\": []}");
    // Asked again: the same objects from memory, no second read.
    const int reads = faulty_->calls(Op::Read);
    EXPECT_EQ(cache.texture("assets/a.png"), a);
    EXPECT_EQ(cache.data("data/table.json"), text);
    EXPECT_EQ(faulty_->calls(Op::Read), reads);
    EXPECT_TRUE(cache.in_memory("assets/a.png"));
    // The picture counts as decoded pixels, 16 * 8 * 4 = 512 bytes, not as its PNG size. The text
    // adds its 12 characters, giving 524.
    EXPECT_EQ(cache.bytes(), 16u * 8 * 4 + text->size());
}

TEST_F(ResourceCacheTest, APictureNamedWithoutItsExtensionIsItsPng) {
    ResourceCache cache(*faulty_, clock_);
    struct Case {
        const char *path;
        bool found;
    };
    // In "assets.v2/a" the dot belongs to the folder, not to the file name. The empty path has to
    // be a plain miss too.
    const Case CASES[] = {{"assets/a", true}, {"assets/missing", false}, {"assets.v2/a", false}, {"", false}};
    for (const Case &c : CASES) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(cache.exists(c.path), c.found);
        EXPECT_EQ(bool(cache.texture(c.path)), c.found);
    }
    // Read once: the named PNG's texture is the one the extensionless name gives.
    EXPECT_EQ(cache.texture("assets/a"), cache.texture("assets/a.png"));
    // An empty result means there is no PNG name to try, because the name already has an extension
    // or the path ends in a slash.
    EXPECT_EQ(extensionless_png("assets/a"), "assets/a.png");
    EXPECT_EQ(extensionless_png("assets/a.png"), "");
    EXPECT_EQ(extensionless_png("assets/"), "");
    EXPECT_FALSE(cache.data("assets/a")) << "a picture is no text";
}

TEST_F(ResourceCacheTest, JsonDocumentsAreObjectsOrSayWhyNot) {
    // One file is valid JSON with an array at its root, the other stops halfway. Both give the
    // same fault, so a caller can't tell them apart by it.
    writer_->write_text("data/list.json", "[1, 2]");
    writer_->write_text("data/cut.json", "{\"rows\": [");
    ResourceCache cache(*faulty_, clock_);
    using Fault = ResourceCache::JsonObject::Fault;
    const struct {
        const char *path;
        Fault fault;
        const char *text;
    } cases[] = {
        {"data/table.json", Fault::None, ""},
        {"data/absent.json", Fault::Missing, "missing"},
        {"data/list.json", Fault::NotAnObject, "not a JSON object"},
        {"data/cut.json", Fault::NotAnObject, "not a JSON object"},
        {"assets/a.png", Fault::NotAnObject, "not a JSON object"},
    };
    for (const auto &c : cases) {
        const ResourceCache::JsonObject doc = cache.json_object(c.path);
        EXPECT_EQ(doc.fault, c.fault) << c.path;
        EXPECT_STREQ(doc.fault_text(), c.text) << c.path;
        // Only table.json may yield "rows". The cut file also begins with that key, so this checks
        // that nothing from a failed parse is left in the object.
        EXPECT_EQ(doc.ok(), doc.object.contains("rows")) << c.path;
    }
}

TEST_F(ResourceCacheTest, RefusesBadPathsAndRemembersMissesForASecond) {
    ResourceCache cache(*faulty_, clock_);
    struct Case {
        const char *path;
        const char *why;
    };
    const Case refused[] = {
        {"../outside.png", "parent folder"},
        {"/etc/passwd", "absolute"},
        {"assets//a.png", "empty segment"},
        {"assets\\a.png", "backslash"},
        {"", "empty"},
    };
    for (const Case &c : refused) {
        EXPECT_FALSE(cache.get(c.path)) << c.why;
        EXPECT_FALSE(cache.exists(c.path)) << c.why;
    }
    EXPECT_TRUE(logs_.contains("../outside.png"));
    // Refusal comes before any file is opened, so the read count is still zero.
    EXPECT_EQ(faulty_->calls(Op::Read), 0);

    // This first question stores the miss at the current clock time. The file is written right
    // after, yet the answer stays false and the file system isn't asked again.
    EXPECT_FALSE(cache.exists("assets/late.png"));
    const int asked = faulty_->calls(Op::Exists);
    put_image("assets/late.png", Image(2, 2, RED));
    EXPECT_FALSE(cache.exists("assets/late.png")); // still the remembered miss
    EXPECT_FALSE(cache.get("assets/late.png"));
    EXPECT_EQ(faulty_->calls(Op::Exists), asked);
    clock_.advance_ms(999);
    EXPECT_FALSE(cache.exists("assets/late.png"));
    // The miss ends at exactly 1000 ms. The question at 999 ms must not have renewed it, or it
    // would be only 1 ms old here and still hold.
    clock_.advance_ms(1);
    EXPECT_TRUE(cache.exists("assets/late.png"));
    EXPECT_TRUE(cache.texture("assets/late.png"));
}

TEST_F(ResourceCacheTest, BrokenImageIsAReportedMissNotACrash) {
    ResourceCache cache(*faulty_, clock_);
    EXPECT_FALSE(cache.texture("assets/broken.png"));
    EXPECT_TRUE(logs_.contains("assets/broken.png"));
    // A failed decode leaves no entry behind that could later pass for a loaded resource.
    EXPECT_FALSE(cache.in_memory("assets/broken.png"));
    EXPECT_FALSE(cache.texture("data/table.json")); // no image
    EXPECT_FALSE(cache.data("assets/a.png"));       // an image is no text
}

TEST_F(ResourceCacheTest, BoundedByBytesButHeldEntriesArePinned) {
    // Each 32 x 32 texture is 4 KiB; room for two.
    for (int i = 0; i < 4; ++i)
        put_image("assets/t" + std::to_string(i) + ".png", Image(32, 32, RED));
    // The budget is 8192 bytes. An entry is pinned while someone outside the cache holds its
    // reference; t1 and t2 drop theirs at once, so of the first three textures only t0 is pinned.
    ResourceCache cache(*faulty_, clock_, 2 * 4096);
    TextureRef held = cache.texture("assets/t0.png");
    cache.texture("assets/t1.png");
    cache.texture("assets/t2.png"); // over budget: t1 is the oldest not held
    EXPECT_TRUE(cache.in_memory("assets/t0.png"));
    EXPECT_FALSE(cache.in_memory("assets/t1.png"));
    EXPECT_TRUE(cache.in_memory("assets/t2.png"));
    EXPECT_LE(cache.bytes(), 2u * 4096);
    // Everything held: the cache goes over its budget rather than drop a picture in use.
    TextureRef h2 = cache.texture("assets/t2.png"), h3 = cache.texture("assets/t3.png");
    EXPECT_EQ(cache.count(), 3u);
    EXPECT_EQ(cache.bytes(), 3u * 4096);
    // With both references gone, trim has 12288 bytes to bring down to 8192, so one of t2 and t3
    // goes. t0 is still held and must stay.
    h2.reset(), h3.reset();
    cache.trim();
    EXPECT_EQ(cache.count(), 2u);
    EXPECT_TRUE(cache.in_memory("assets/t0.png"));
    // Unlike trim, this ignores the budget and drops everything not held, which leaves t0 until
    // its reference is reset below.
    cache.release_unpinned();
    EXPECT_EQ(cache.count(), 1u);
    held.reset();
    cache.release_unpinned();
    EXPECT_EQ(cache.bytes(), 0u);
}

TEST_F(ResourceCacheTest, OpaqueBoundsAreCachedPerFile) {
    ResourceCache cache(*faulty_, clock_);
    EXPECT_EQ(cache.opaque_bounds("assets/a.png"), (Rect2i{2, 1, 5, 4}));
    const int reads = faulty_->calls(Op::Read);
    EXPECT_EQ(cache.opaque_bounds("assets/a.png"), (Rect2i{2, 1, 5, 4}));
    EXPECT_EQ(cache.opaque_bounds("assets/a.png", 0.0001f), (Rect2i{2, 1, 5, 4})); // same pixels, same key
    EXPECT_EQ(faulty_->calls(Op::Read), reads);
    EXPECT_EQ(cache.opaque_bounds("assets/b.png", 0.8f), (Rect2i{0, 0, 32, 32}));
    // A missing file and a file that is no image both give an empty result, not an empty
    // rectangle.
    EXPECT_FALSE(cache.opaque_bounds("assets/missing.png"));
    EXPECT_FALSE(cache.opaque_bounds("data/table.json"));
    // A texture kept for pixel reads keeps them after it is drawn; one that was not is read again.
    TextureRef kept = cache.texture("assets/a.png", true);
    ASSERT_TRUE(kept && kept->keeps_image());
    EXPECT_EQ(kept->get_pixel(2, 1), RED);
}

// Holds reads of one path until opened, and says when a reader is waiting there.
class GatedFileSystem : public FaultyFileSystem {
public:
    GatedFileSystem(FileSystem &inner, std::string path) : FaultyFileSystem(inner), path_(std::move(path)) {}
    // The wait releases m_, so the other two methods can run meanwhile. The lock's scope ends
    // before the real read, which therefore happens outside the mutex.
    std::optional<std::string> read_text(std::string_view path) override {
        if (path == path_) {
            std::unique_lock lock(m_);
            entered_ = true;
            cv_.notify_all();
            cv_.wait(lock, [&] { return open_; });
        }
        return FaultyFileSystem::read_text(path);
    }
    // entered_ is never reset, so this returns at once if the reader came first.
    void wait_entered() {
        std::unique_lock lock(m_);
        cv_.wait(lock, [&] { return entered_; });
    }
    // The gate stays open for good, and later reads of the path pass straight through. notify_all
    // is used because both kinds of waiter share one condition variable.
    void open() {
        std::lock_guard lock(m_);
        open_ = true;
        cv_.notify_all();
    }

private:
    std::string path_;
    std::mutex m_;
    std::condition_variable cv_;
    bool entered_ = false, open_ = false;
};

using LoaderTest = PackFixture;

TEST_F(LoaderTest, WorkerCountLeavesACoreToTheMainThread) {
    const int n = Loader::default_worker_count();
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 4);
}

TEST_F(LoaderTest, TwoRequestsMakeOneLoad) {
    ResourceCache cache(*faulty_, clock_);
    // Declared after the cache it refers to, so it is destroyed first. The other loader tests keep
    // the same order.
    Loader loader(cache);
    loader.start(2);
    EXPECT_TRUE(loader.request("assets/a.png"));
    EXPECT_TRUE(loader.request("assets/a.png"));
    EXPECT_TRUE(loader.is_open("assets/a.png"));
    Resource res = loader.take("assets/a.png");
    ASSERT_TRUE(res.texture);
    EXPECT_EQ(res.texture->width(), 16);
    EXPECT_EQ(faulty_->calls(Op::Read), 1);
    // One take closes the load although it was requested twice: requests are not counted.
    EXPECT_FALSE(loader.is_open("assets/a.png"));
    EXPECT_EQ(loader.status("assets/a.png"), LoadStatus::Invalid);
    // Now in memory: a request is refused and take answers from memory.
    EXPECT_FALSE(loader.request("assets/a.png"));
    EXPECT_EQ(loader.take("assets/a.png").texture, res.texture);
    EXPECT_EQ(faulty_->calls(Op::Read), 1);
}

TEST_F(LoaderTest, TakingARunningLoadWaitsAndReturnsIt) {
    GatedFileSystem gated(*pack_, "assets/b.png");
    ResourceCache cache(gated, clock_);
    Loader loader(cache);
    loader.start(1);
    ASSERT_TRUE(loader.request("assets/b.png"));
    // Without this wait the load might still be queued and report 0 instead of 0.5.
    gated.wait_entered();
    float progress = -1;
    EXPECT_EQ(loader.status("assets/b.png", &progress), LoadStatus::InProgress);
    EXPECT_EQ(progress, 0.5f);
    // take blocks this thread, so another one has to open the gate. It may open before or after
    // take starts waiting, and either way there must be just one read.
    std::thread opener([&] { gated.open(); });
    Resource res = loader.take("assets/b.png");
    // Joined before the next ASSERT, since returning early with a joinable thread would end the
    // program.
    opener.join();
    ASSERT_TRUE(res.texture);
    EXPECT_EQ(res.texture->width(), 32);
    EXPECT_TRUE(cache.in_memory("assets/b.png"));
    EXPECT_EQ(gated.calls(Op::Read), 1);
}

TEST_F(LoaderTest, FinishedLoadReportsLoaded) {
    GatedFileSystem gated(*pack_, "assets/b.png");
    ResourceCache cache(gated, clock_);
    Loader loader(cache);
    loader.start(1);
    ASSERT_TRUE(loader.request("assets/b.png"));
    ASSERT_TRUE(loader.request("data/table.json")); // queued behind the held read
    gated.wait_entered();
    float progress = -1;
    EXPECT_EQ(loader.status("data/table.json", &progress), LoadStatus::InProgress);
    EXPECT_EQ(progress, 0.0f);
    gated.open();
    Resource text = loader.take("data/table.json");
    ASSERT_TRUE(text.data);
    EXPECT_EQ(*text.data, "{\"rows\": []}");
    // The image load finished before the text behind it (one worker): it reports loaded.
    EXPECT_EQ(loader.status("assets/b.png", &progress), LoadStatus::Loaded);
    EXPECT_EQ(progress, 1.0f);
    EXPECT_FALSE(cache.in_memory("assets/b.png")); // not taken yet
    loader.settle_all();
    EXPECT_EQ(loader.open_count(), 0u);
    EXPECT_FALSE(cache.in_memory("assets/b.png")); // settled loads are dropped
}

TEST_F(LoaderTest, MissingAndRefusedPathsOpenNothingAndTakeNothing) {
    ResourceCache cache(*faulty_, clock_);
    Loader loader(cache);
    loader.start(1);
    // "assets/../assets/a.png" leads to a file that exists, but is refused for its parent segment
    // all the same.
    for (const char *path : {"assets/none.png", "../a.png", "assets/../assets/a.png", ""}) {
        EXPECT_FALSE(loader.request(path)) << path;
        EXPECT_FALSE(loader.is_open(path)) << path;
        EXPECT_EQ(loader.status(path), LoadStatus::Invalid) << path;
        EXPECT_FALSE(loader.take(path)) << path;
    }
    EXPECT_EQ(faulty_->calls(Op::Read), 0);
    EXPECT_TRUE(logs_.contains("../a.png"));
}

TEST_F(LoaderTest, FailedThreadedLoadIsMadeGoodByABlockingLoad) {
    ResourceCache cache(*faulty_, clock_);
    Loader loader(cache);
    loader.start(1);
    // Set before the request, because the worker may read at once. Read 1 (a.png) fails, read 2
    // (table.json) succeeds, and take then reads a.png again.
    faulty_->fail_nth(Op::Read, 1);
    ASSERT_TRUE(loader.request("assets/a.png"));
    // Settle the worker's attempt by taking a second load queued behind it on the single worker.
    ASSERT_TRUE(loader.request("data/table.json"));
    ASSERT_TRUE(loader.take("data/table.json"));
    EXPECT_EQ(loader.status("assets/a.png"), LoadStatus::Failed);
    Resource res = loader.take("assets/a.png");
    ASSERT_TRUE(res.texture);
    EXPECT_EQ(res.texture->width(), 16);
    EXPECT_TRUE(logs_.contains("threaded load failed"));
}

TEST_F(LoaderTest, BrokenFileFailsBothWaysAndGivesNone) {
    ResourceCache cache(*faulty_, clock_);
    Loader loader(cache);
    loader.start(1);
    // The request is accepted because the file exists; its content only fails when decoded.
    ASSERT_TRUE(loader.request("assets/broken.png"));
    EXPECT_FALSE(loader.take("assets/broken.png"));
    EXPECT_FALSE(loader.is_open("assets/broken.png"));
}

TEST_F(LoaderTest, WithoutWorkersTakeLoadsInPlace) {
    ResourceCache cache(*faulty_, clock_);
    Loader loader(cache);
    ASSERT_TRUE(loader.request("assets/a.png"));
    // With no worker started, the request just sits in the queue and still counts as in progress.
    // take and settle_all must therefore not wait for a worker.
    EXPECT_EQ(loader.status("assets/a.png"), LoadStatus::InProgress);
    EXPECT_TRUE(loader.take("assets/a.png").texture);
    ASSERT_TRUE(loader.request("assets/b.png"));
    loader.settle_all();
    EXPECT_EQ(loader.open_count(), 0u);
}

TEST_F(LoaderTest, StopSettlesOpenLoadsAndJoins) {
    ResourceCache cache(*faulty_, clock_);
    Loader loader(cache);
    loader.start(3);
    EXPECT_EQ(loader.worker_count(), 3);
    for (int i = 0; i < 8; ++i)
        put_image("assets/m" + std::to_string(i) + ".png", Image(64, 64, RED));
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(loader.request("assets/m" + std::to_string(i) + ".png"));
    loader.stop();
    EXPECT_EQ(loader.open_count(), 0u);
    EXPECT_EQ(loader.worker_count(), 0);
    // Eight loads on three workers leave some queued when stop is called. Eight reads show that
    // queued loads are finished, not dropped, and that none runs twice.
    EXPECT_EQ(faulty_->calls(Op::Read), 8);
}

} // namespace
