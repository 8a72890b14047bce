#pragma once
// A packaged root in a fresh temporary folder, the art cache over it and a loader without workers
// installed as the table of threaded loads: a request stays in progress until the test steps it
// (`loader.run_queued()`) or takes it, so no test waits on a thread.

#include "base/clock.h"
#include "base/files.h"
#include "base/log.h"
#include "engine/image.h"
#include "engine/loader.h"
#include "engine/resources.h"
#include "engine/thread_load.h"
#include "engine/tree.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace presentation_test {

class PackFolder {
public:
    PackFolder() {
        static int n = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("dravik_presentation_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        writer_ = std::make_unique<RealFileSystem>(root_.string());
        pack_ = std::make_unique<PackFileSystem>(root_.string());
    }
    ~PackFolder() { std::filesystem::remove_all(root_); }
    PackFolder(const PackFolder &) = delete;
    PackFolder &operator=(const PackFolder &) = delete;

    void put(const std::string &path, const std::string &text) {
        ASSERT_TRUE(writer_->write_text(path, text));
    }
    void put_image(const std::string &path, const Image &img) {
        std::optional<std::string> png = img.encode_png();
        ASSERT_TRUE(png);
        put(path, *png);
    }
    void remove(const std::string &path) { writer_->remove(path); }
    PackFileSystem &pack() { return *pack_; }
    std::string root() const { return root_.string(); }

private:
    std::filesystem::path root_;
    std::unique_ptr<RealFileSystem> writer_;
    std::unique_ptr<PackFileSystem> pack_;
};

// The art cache and the loader over a pack folder, and a table of threaded loads on the loader;
// `attach` makes the cache and the table a tree's services.
struct Loads {
    explicit Loads(FileSystem &pack) : cache(pack, clock), loader(cache) { table.install(&loader); }
    ~Loads() {
        table.install(nullptr);
        loader.settle_all();
    }
    Loads(const Loads &) = delete;
    Loads &operator=(const Loads &) = delete;

    void attach(Tree &tree) {
        tree.set_service<ResourceCache>(&cache);
        tree.set_service<thread_load::Table>(&table);
    }
    static void detach(Tree &tree) {
        tree.set_service<ResourceCache>(nullptr);
        tree.set_service<thread_load::Table>(nullptr);
    }

    ManualClock clock;
    ResourceCache cache;
    Loader loader;
    thread_load::Table table;
};

} // namespace presentation_test
